#pragma once

#include "AbstractFormulaEvaluator.h"
#include "AbstractListExporter.h"
#include "AbstractListPrinter.h"
#include "AbstractQueryBuilder.h"

#include <functional>
#include <memory>

namespace report {

// Where callers get their components. A caller's test installs a maker that returns a fake; passing an empty
// maker restores the real component.
std::unique_ptr<AbstractListPrinter> createListPrinter();
std::unique_ptr<AbstractListExporter> createListExporter();
std::unique_ptr<AbstractQueryBuilder> createQueryBuilder();
std::unique_ptr<AbstractFormulaEvaluator> createFormulaEvaluator();

void setListPrinterMaker(std::function<std::unique_ptr<AbstractListPrinter>()> maker);
void setListExporterMaker(std::function<std::unique_ptr<AbstractListExporter>()> maker);
void setQueryBuilderMaker(std::function<std::unique_ptr<AbstractQueryBuilder>()> maker);
void setFormulaEvaluatorMaker(std::function<std::unique_ptr<AbstractFormulaEvaluator>()> maker);

} // namespace report

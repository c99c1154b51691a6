#include "ReportComponents.h"

#include "FormulaEvaluator.h"
#include "ListExporter.h"
#include "ListPrinter.h"
#include "QueryBuilder.h"

namespace report {

namespace {

template<typename T> std::function<std::unique_ptr<T>()> &maker()
{
    static std::function<std::unique_ptr<T>()> m;
    return m;
}

} // namespace

std::unique_ptr<AbstractListPrinter> createListPrinter()
{
    if (auto &m = maker<AbstractListPrinter>())
        return m();
    return std::make_unique<ListPrinter>();
}

std::unique_ptr<AbstractListExporter> createListExporter()
{
    if (auto &m = maker<AbstractListExporter>())
        return m();
    return std::make_unique<ListExporter>();
}

std::unique_ptr<AbstractQueryBuilder> createQueryBuilder()
{
    if (auto &m = maker<AbstractQueryBuilder>())
        return m();
    return std::make_unique<QueryBuilder>();
}

std::unique_ptr<AbstractFormulaEvaluator> createFormulaEvaluator()
{
    if (auto &m = maker<AbstractFormulaEvaluator>())
        return m();
    return std::make_unique<FormulaEvaluator>();
}

void setListPrinterMaker(std::function<std::unique_ptr<AbstractListPrinter>()> m)
{
    maker<AbstractListPrinter>() = std::move(m);
}

void setListExporterMaker(std::function<std::unique_ptr<AbstractListExporter>()> m)
{
    maker<AbstractListExporter>() = std::move(m);
}

void setQueryBuilderMaker(std::function<std::unique_ptr<AbstractQueryBuilder>()> m)
{
    maker<AbstractQueryBuilder>() = std::move(m);
}

void setFormulaEvaluatorMaker(std::function<std::unique_ptr<AbstractFormulaEvaluator>()> m)
{
    maker<AbstractFormulaEvaluator>() = std::move(m);
}

} // namespace report

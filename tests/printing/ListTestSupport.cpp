/*
 * Installs the recording fakes in place of the report components and takes them out again.
 */
#include "ListTestSupport.h"

#include "printing/modPrintOut.h"
#include "report/ComponentError.h"
#include "report/ReportComponents.h"

namespace listtest {

bool FakePrinter::LoadTable(const QVariantList &names, const QVariantList &values)
{
    m_c->names = names;
    m_c->values = values;
    m_c->log << QStringLiteral("LoadTable");
    // Thrown after the recording, so a test still sees the failed load in the log.
    if (m_c->throwOnLoad)
        throw report::ComponentError(QStringLiteral("打印机出错"));
    return m_c->loadResult;
}

FakeComponents::FakeComponents()
{
    modPrintOut::ResetForNewRun();
    // The makers copy the shared pointer, so a component can outlive this object.
    auto c = calls;
    report::setListPrinterMaker([c] { return std::make_unique<FakePrinter>(c); });
    report::setListExporterMaker([c] { return std::make_unique<FakeExporter>(c); });
}

FakeComponents::~FakeComponents()
{
    modPrintOut::ResetForNewRun();
    report::setListPrinterMaker({});
    report::setListExporterMaker({});
}

} // namespace listtest

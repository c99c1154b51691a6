#include "WorkOrderPrint.h"

#include "core/Seams.h"
#include "core/Settings.h"
#include "core/modGlobe.h"
#include "printing/TblPrint.h"
#include "printing/WorkOrderLayout.h"

namespace WorkOrderPrint {

namespace {

basPrintTv::OrderWindowValues windowPart(const WorkOrderValues &v)
{
    basPrintTv::OrderWindowValues w;
    w.acceptance = v.acceptanceDate;
    w.appointment = v.appointmentDate;
    w.address = v.address;
    return w;
}

} // namespace

int ConstructionFormat()
{
    return GetSettingListChoice(QStringLiteral("System"), QStringLiteral("施工单格式"));
}

long PrintMode(int format)
{
    return format != 0 ? 41 : 40;
}

bool IsPrintedType(const QString &businessType)
{
    return WorkOrder::businessTypes().contains(businessType);
}

QVariantList Build(const WorkOrderValues &v, const QDate &today)
{
    const bool move = WorkOrder::isMoveType(v.businessType);
    return QVariantList {
        v.businessType,
        v.subscriberType,
        v.orderNumber,
        v.subscriberNumber,
        v.newSubscriberType,
        v.name,
        v.unit,
        v.ipAddress,
        v.contact,
        v.phone,
        v.remark,
        move ? QStringLiteral("原终端地址:") + v.address : QStringLiteral("安装地址:") + v.address,
        move ? QStringLiteral("新终端地址:") + v.newAddress : QStringLiteral("终端数量: 1"),
        v.acceptanceDate,
        v.appointmentDate,
        today,
        QString(),
        QString(),
    };
}

bool doPrint(const WorkOrderValues &values, bool bShowSetup, WindowReader window)
{
    if (!modGlobe::CheckRight(QStringLiteral("打印权限")))
        return false;
    try {
        TblPrint job;
        job.cContent = Build(values, Seams::today());
        job.iPrintTvMode = PrintMode(ConstructionFormat());
        basPrintTv::OrderWindowSource source;
        if (window)
            source = [window]() -> std::optional<basPrintTv::OrderWindowValues> {
                if (const std::optional<WorkOrderValues> now = window())
                    return windowPart(*now);
                return std::nullopt;
            };
        basPrintTv::SetOrderWindow(std::move(source), windowPart(values));
        job.SetInfo();
        if (bShowSetup) {
            job.doSetup();
            return true;
        }
        job.bWithPrinter = true;
        if (IsPrintedType(values.businessType))
            job.doPrint(0);
    } catch (...) {
        modGlobe::ReportError();
    }
    return true;
}

} // namespace WorkOrderPrint

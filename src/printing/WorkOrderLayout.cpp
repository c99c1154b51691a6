// The work order: the dispatch order (mode 40) and the construction order (mode 41).
#include "WorkOrderLayout.h"

#include "FormParts.h"
#include "basPrintTv.h"
#include "core/Globals.h"

#include <functional>
#include <type_traits>

namespace basPrintTv {

namespace {

OrderWindowSource &orderWindowSource()
{
    static OrderWindowSource source;
    return source;
}

OrderWindowValues &orderWindowLast()
{
    static OrderWindowValues last;
    return last;
}

// Relocations and transfers carry a new subscriber type; for the other orders the new-type box may still hold the
// previous order's choice, so only the order's own type is theirs.
bool carriesNewType(const QString &businessType)
{
    return businessType == QStringLiteral("迁户") || businessType == QStringLiteral("转户");
}

} // namespace

void SetOrderWindow(OrderWindowSource source, const OrderWindowValues &atPrint)
{
    orderWindowSource() = std::move(source);
    orderWindowLast() = atPrint;
}

OrderWindowValues OrderWindowNow()
{
    if (orderWindowSource()) {
        if (const std::optional<OrderWindowValues> now = orderWindowSource()())
            orderWindowLast() = *now;
    }
    return orderWindowLast();
}

QString ChineseDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy年MM月dd日")) : QString();
}

namespace {

const FormRule DispatchRules[] = {
    { 0, 7, 160, 7 },
    { 0, 14, 160, 14 },
    { 0, 28, 160, 28 },
    { 0, 35, 160, 35 },
    { 0, 49, 160, 49 },
    { 0, 56, 160, 56 },
    { 0, 63, 160, 63 },
    { 16, 0, 16, 35 },
    { 110, 7, 110, 28 },
    { 135, 7, 135, 28 },
    { 25, 49, 25, 70 },
    { 88, 49, 88, 63 },
    { 125, 49, 125, 63 },
};

const FormLabel DispatchLabels[] = {
    { 1, -12, u"业务类别:" },
    { 100, -12, u"网络类型:" },
    { 1, -6, u"工单编号:" },
    { 50, -6, u"受理流水号:" },
    { 100, -6, u"新类型:" },
    { 1, 2, u"客户名称" },
    { 1, 9, u"客户单位" },
    { 112, 9, u"IP地址" },
    { 1, 16, u"联 系 人" },
    { 1, 21, u"联系电话" },
    { 112, 19, u"网关:" },
    { 137, 19, u"DNS:" },
    { 1, 30, u"施工备注" },
    { 1, 51, u"受理开始时间" },
    { 93, 51, u"预约完工日期" },
    { 2, 58, u"打 印 日 期" },
    { 93, 58, u"完 工 日 期" },
    { 2, 65, u"备 注" },
    { 2, 72, u"施工人员签字：" },
    { 43, 72, u"用户意见：" },
    { 60, 72, u"□ 满意 □ 较满意 □ 一般 □ 不满意" },
    { 128, 72, u"用户签字：" },
};

const FormValue DispatchHeader[] = { { 18, -12, 1 }, { 117, -12, 2 }, { 18, -6, 3 }, { 117, -6, 5 } };
// The name with the subscriber number in parentheses, as one text.
const FormValue DispatchName = { 20, 2, 6 };
const FormValue DispatchValues[] = {
    { 20, 9, 7 },
    { 137, 9, 8 },
    { 20, 16, 9 },
    { 20, 22, 10 },
    { 20, 30, 11 },
    { 1, 36, 12 },
    { 1, 42, 13 },
    { 30, 51, 14 },
    { 128, 51, 15 },
    { 30, 58, 16 },
    { 128, 58, 17 },
    { 30, 65, 18 },
};

const FormRule ConstructionRules[] = {
    { 0, 7, 148, 7 },
    { 0, 14, 148, 14 },
    { 0, 21, 148, 21 },
    { 0, 29, 148, 29 },
    { 0, 36, 148, 36 },
    { 0, 43, 148, 43 },
    { 0, 50, 148, 50 },
    { 28, 0, 28, 58 },
    { 74, 0, 74, 36 },
    { 102, 0, 102, 36 },
    { 74, 43, 74, 50 },
    { 102, 43, 102, 50 },
};

const FormLabel ConstructionLabels[] = {
    { 1, -6, u"工单编号:" },
    { 47, -6, u"服务类型:" },
    { 88, -6, u"业务类别:" },
    { 1, 2, u"客户名称" },
    { 76, 2, u"用户编号" },
    { 1, 9, u"联 系 人" },
    { 76, 9, u"联系电话" },
    { 1, 16, u"终端数" },
    { 76, 16, u"选通数" },
    { 1, 23, u"受理时间" },
    { 76, 23, u"受理人" },
    { 1, 30, u"预约完工日" },
    { 76, 30, u"实际完工日" },
    { 1, 37, u"终端地址" },
    { 1, 44, u"IP：  .  .  ." },
    { 30, 44, u"网关：" },
    { 76, 44, u"DNS：" },
    { 105, 44, u"MAC：" },
    { 1, 51, u"备 注" },
    { 2, 61, u"施工员签字：" },
    { 40, 61, u"网管员：" },
    { 76, 61, u"用户签字：" },
};

// Where the construction order's values go, in the order PrintConstructionOrder gives them (the item is not used:
// several come from the window).
const FormValue ConstructionValues[] = {
    { 20, -6, 3 },
    { 65, -6, 0 },
    { 105, -6, 1 },
    { 30, 2, 6 },
    { 105, 2, 4 },
    { 30, 9, 9 },
    { 105, 9, 10 },
    { 30, 16, 0 },
    { 105, 16, 0 },
    { 30, 23, 0 },
    { 105, 23, 0 },
    { 30, 30, 0 },
    { 30, 37, 0 },
    { 30, 51, 11 },
};

} // namespace

void PrintDispatchOrder()
{
    constexpr double FrameWidthMm = 160;
    PrintSurface &p = Device();
    const double x0 = X0();
    const double y0 = Y0();
    const bool full = !bPrintTaoDa;
    const double yt = y0 + Mm(24 + (sngPrintTitleSize - 16));

    // Pre-printed forms carry the frame and labels; the values keep to the same rooms there.
    FormPage page;
    if (full)
        page.title(x0 + Mm(FrameWidthMm) / 2, y0 + Mm(4), TitleSize());
    page.box(x0, yt, x0 + Mm(FrameWidthMm), yt + Mm(70));
    PlanRules(page, x0, yt, DispatchRules);
    PlanLabels(page, x0, yt, DispatchLabels);
    PlanValues(page, x0, yt, DispatchHeader);
    PlanValues(page, x0, yt, { &DispatchName, 1 });
    PlanValues(page, x0, yt, DispatchValues);

    if (full) {
        TitleFont();
        p.setFontBold(true);
        p.setFontUnderline(false);
        PrintTitleCentred(Title(QStringLiteral("派工单"), QStringLiteral("派 工 单")), FrameWidthMm, y0 + Mm(4));
    }

    // From here on an element that cannot be drawn is left out.
    Resume([&] {
        ContentFont();
        p.setFontBold(false);
        p.setFontUnderline(false);
    });

    if (full) {
        DrawFrame(x0, yt, x0 + Mm(FrameWidthMm), yt + Mm(70));
        DrawRules(x0, yt, DispatchRules);
        PrintLabels(x0, yt, DispatchLabels);
    }

    PrintValues(x0, yt, DispatchHeader);
    Resume([&] {
        const QString text = PrintSurface::printText(Item(6)) + QStringLiteral("(") + PrintSurface::printText(Item(4))
            + QStringLiteral(")");
        PrintAt(x0 + Mm(DispatchName.x), yt + Mm(DispatchName.y), text);
    });
    PrintValues(x0, yt, DispatchValues);
}

void PrintConstructionOrder()
{
    constexpr double FrameWidthMm = 148;
    PrintSurface &p = Device();
    const double y0 = Y0();
    const double xb = X0() + Mm(10);
    const bool full = !bPrintTaoDa;
    const double yt = y0 + Mm(20 + (sngPrintTitleSize - 16));

    FormPage page;
    if (full)
        page.title(xb + Mm(FrameWidthMm) / 2, y0 + Mm(2), TitleSize());
    page.box(xb, yt, xb + Mm(FrameWidthMm), yt + Mm(58));
    PlanRules(page, xb, yt, ConstructionRules);
    PlanLabels(page, xb, yt, ConstructionLabels);
    PlanValues(page, xb, yt, ConstructionValues);

    if (full) {
        TitleFont();
        p.setFontBold(true);
        p.setFontUnderline(false);
        // Both work-order forms keep their title under the dispatch order's key.
        PrintTitleCentredFrom(
            xb, Title(QStringLiteral("派工单"), QStringLiteral("施 工 单")), FrameWidthMm, y0 + Mm(2));
    }

    // From here on an element that cannot be drawn is left out.
    auto at = [&](double x, double y) { return std::pair { xb + Mm(x), yt + Mm(y) }; };
    Resume([&] {
        ContentFont();
        p.setFontBold(false);
        p.setFontUnderline(false);
    });

    if (full) {
        DrawFrame(xb, yt, xb + Mm(FrameWidthMm), yt + Mm(58));
        DrawRules(xb, yt, ConstructionRules);
        PrintLabels(xb, yt, ConstructionLabels);
    }
    auto item = [](int n) { return [n] { return Item(n); }; };
    const OrderWindowValues window = OrderWindowNow();
    // What goes to each place of ConstructionValues, in its order.
    const std::function<QVariant()> sources[] = {
        item(3),
        [] {
            // The service is the type the order leaves the subscriber with.
            if (carriesNewType(PrintSurface::printText(Item(1)))) {
                const QVariant newType = Item(5);
                if (!PrintSurface::printText(newType).isEmpty())
                    return newType;
            }
            return Item(2);
        },
        item(1),
        item(6),
        item(4),
        item(9),
        item(10),
        [] { return QVariant(QStringLiteral("1")); },
        [] { return QVariant(QStringLiteral("1")); },
        [&] { return QVariant(ChineseDate(window.acceptance)); },
        [] { return QVariant(sOperator); },
        [&] { return QVariant(ChineseDate(window.appointment)); },
        [&] { return QVariant(window.address); },
        item(11),
    };
    static_assert(std::extent_v<decltype(sources)> == std::extent_v<decltype(ConstructionValues)>);
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        Resume([&] {
            const auto [px, py] = at(ConstructionValues[i].x, ConstructionValues[i].y);
            PrintAt(px, py, sources[i]());
        });
    }
}

} // namespace basPrintTv

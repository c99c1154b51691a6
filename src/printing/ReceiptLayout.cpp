// The payment receipt, on plain paper (mode 30) and on pre-printed stationery (mode 31).
#include "FormParts.h"
#include "basPrintTv.h"

#include "core/Seams.h"

#include <QDate>

namespace basPrintTv {

namespace {

constexpr double FrameWidthMm = 150;
// The frame closes 70 x 36.7 twips below its top edge: just under the remark row.
constexpr double FrameHeightTw = 2569;

// Charge lines are pairs (name, amount) from item 11 on; line k stands 6 mm below line k - 1.
void PrintChargeLines(double nameX, double amountX, double firstY)
{
    const int count = static_cast<int>(cPrintContent.size());
    int k = 0;
    for (int i = 11; i <= count; i += 2, ++k) {
        const double y = firstY + Mm(6 * k);
        Resume([&] { PrintAt(nameX, y, Item(i)); });
        Resume([&] { PrintAt(amountX, y, Item(i + 1)); });
    }
}

const FormRule ReceiptRules[] = {
    { 0, 8.5, FrameWidthMm, 8.5 },
    { 0, 34, FrameWidthMm, 34 },
    { 0, 40, FrameWidthMm, 40 },
    { 84, 0, 84, 34 },
};

const FormLabel ReceiptLabels[] = {
    { 25, 3, u"项            目" },
    { 110, 3, u"金        额" },
    { 0, -11, u"编号:" },
    { 60, -11, u"用户名称:" },
    { 0, -6, u"用户地址:" },
    { 110, -11, u"收费流水号:" },
    { 110, -6, u"用户类型:" },
    { 2, 35, u"合计(大写):" },
    { 108, 35, u"(小写):" },
    { 2, 41, u"备 注:" },
    { 2, 47.5, u"制 票:" },
    { 70, 47.5, u"收费员:" },
    { 108, 47.5, u"收款单位:" },
    { 2, 53, u"说 明: 本收据经收款员盖章方为有效。" },
};

const FormValue ReceiptValues[] = {
    { 20, -11, 1 },
    { 80, -11, 2 },
    { 130, -11, 3 },
    { 20, -6, 4 },
    { 130, -6, 5 },
    { 22, 35, 7 },
    { 128, 35, 8 },
    { 22, 41, 9 },
    { 22, 47.5, 10 },
};

// A short rule 6 mm under the start of a value closes its room there: the value keeps to its line.
void KeepToLine(FormPage &page, double x, double y)
{
    page.rule(x, y + Mm(6), x + Mm(1), y + Mm(6));
}

// The places of the charge lines the list holds; on stationery of which nothing else is known, each kept to its line.
void PlanChargeLines(FormPage &page, double nameX, double amountX, double firstY, bool keepToLine = false)
{
    const int count = static_cast<int>(cPrintContent.size());
    for (int i = 11, k = 0; i <= count; i += 2, ++k) {
        const double y = firstY + Mm(6 * k);
        for (double x : { nameX, amountX }) {
            page.text(x, y, ContentSize());
            if (keepToLine)
                KeepToLine(page, x, y);
        }
    }
}

} // namespace

void PrintReceipt()
{
    PrintSurface &p = Device();
    const double x0 = X0();
    const double y0 = Y0();
    const double yt = y0 + Mm(sngPrintTitleSize - 16);
    const double yb = yt + Mm(30);
    const bool full = !bPrintTaoDa;
    const QDate today = Seams::today();
    const double right = x0 + Mm(FrameWidthMm);

    // The stationery of a pre-printed receipt carries the frame and labels; its values keep to the same rooms.
    FormPage page;
    if (full)
        page.title(x0 + Mm(FrameWidthMm) / 2, y0 + Mm(5), TitleSize());
    page.text(x0 + Mm(60), yt + Mm(12), ContentSize());
    page.box(x0, yb, right, yb + Tw(FrameHeightTw));
    PlanRules(page, x0, yb, ReceiptRules);
    PlanLabels(page, x0, yb, ReceiptLabels);
    PlanValues(page, x0, yb, ReceiptValues);
    PlanChargeLines(page, x0 + Mm(5), x0 + Mm(110), yb + Mm(10));

    if (full) {
        TitleFont();
        p.setFontUnderline(true);
        const QString title
            = Title(QStringLiteral("收费单"), YearText() + QStringLiteral(" 年 专 线 用 户 收 费 专 用 收 据"));
        PrintTitleCentred(title, FrameWidthMm, y0 + Mm(5));
    }
    ContentFont();
    p.setFontBold(false);
    p.setFontUnderline(false);
    PrintAt(x0 + Mm(60), yt + Mm(12), QStringLiteral("(") + today.toString(QStringLiteral("yyyy年MM月dd日")) + ")");

    // From here on an element that cannot be drawn is left out.
    if (full) {
        DrawFrame(x0, yb, right, yb + Tw(FrameHeightTw));
        DrawRules(x0, yb, ReceiptRules);
    }
    Resume([&] {
        ContentFont();
        p.setFontUnderline(false);
    });
    if (full)
        PrintLabels(x0, yb, ReceiptLabels);
    PrintValues(x0, yb, ReceiptValues);
    PrintChargeLines(x0 + Mm(5), x0 + Mm(110), yb + Mm(10));
}

void PrintReceiptTaoDa()
{
    PrintSurface &p = Device();
    const double x0 = X0();
    const double y0 = Y0();
    const QDate today = Seams::today();
    const FormValue values[] = { { 36, 23, 2 }, { 92, 23, 6 }, { 135, 23, 5 }, { 38, 68, 7 }, { 125, 68, 8 } };

    // Nothing is known of the stationery but where its values go: a value keeps to its line (the 6 mm of a charge
    // line) and to the paper.
    FormPage page;
    const double dateY = y0 + Mm(18);
    for (double x : { 120.0, 135.0, 145.0 })
        page.text(x0 + Mm(x), dateY, ContentSize());
    PlanValues(page, x0, y0, values);
    for (const FormValue &v : values)
        KeepToLine(page, x0 + Mm(v.x), y0 + Mm(v.y));
    PlanChargeLines(page, x0 + Mm(38), x0 + Mm(80), y0 + Mm(37), true);

    ContentFont();
    p.setFontUnderline(false);
    p.setFontBold(false);
    PrintAt(x0 + Mm(120), dateY, today.toString(QStringLiteral("yyyy")));
    PrintAt(x0 + Mm(135), dateY, today.toString(QStringLiteral("MM")));
    PrintAt(x0 + Mm(145), dateY, today.toString(QStringLiteral("dd")));

    // From here on an element that cannot be drawn is left out.
    PrintValues(x0, y0, values);
    PrintChargeLines(x0 + Mm(38), x0 + Mm(80), y0 + Mm(37));
}

} // namespace basPrintTv

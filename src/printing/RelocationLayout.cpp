// The relocation record (mode 20): a ruled table 110 mm wide with a row for each of three relocations.
#include "FormPage.h"
#include "FormParts.h"
#include "LiveText.h"
#include "basPrintTv.h"

namespace basPrintTv {

namespace {

constexpr double TableWidthMm = 110;
constexpr double TableTopTw = 600;
// The row rules are set in twips: about 12, 24, 36 and 48 mm below the table's top edge.
constexpr double RowRulesTw[] = { 680, 1360, 2041, 2721 };

} // namespace

void PrintRelocation()
{
    PrintSurface &p = Device();
    const double x0 = X0();
    const double y0 = Y0();
    const bool full = !bPrintTaoDa;
    // The table follows the title's size also on a printed form, where no title is drawn.
    const double yt = y0 + Mm(sngPrintTitleSize - 16);
    const double yb = yt + Tw(TableTopTw);
    const double r1 = yb + Tw(RowRulesTw[0]);
    const double r2 = yb + Tw(RowRulesTw[1]);
    const double r3 = yb + Tw(RowRulesTw[2]);

    const double right = x0 + Mm(TableWidthMm);
    const double bottom = yb + Mm(60);
    const double rows[] = { r1, r2, r3 };
    struct Label
    {
        double x, y;
        const char16_t *text;
    };
    const Label labels[] = {
        { x0 + Mm(5), yb + Mm(5), u"序 号" },
        { x0 + Mm(25), yb + Mm(5), u"时 间" },
        { x0 + Mm(65), yb + Mm(5), u"地      址" },
        { x0 + Mm(2), r1 + Mm(5), u"一次移机" },
        { x0 + Mm(2), r2 + Mm(5), u"二次移机" },
        { x0 + Mm(2), r3 + Mm(5), u"三次移机" },
    };

    // A printed form carries the table; its values keep to the same cells.
    FormPage page;
    if (full)
        page.title(x0 + Mm(TableWidthMm) / 2, y0 + Tw(226), TitleSize());
    page.box(x0, yb, right, bottom);
    for (double rule : RowRulesTw)
        page.rule(x0, yb + Tw(rule), right, yb + Tw(rule));
    page.rule(x0 + Mm(20), yb, x0 + Mm(20), bottom);
    page.rule(x0 + Mm(40), yb, x0 + Mm(40), bottom);
    for (const Label &l : labels)
        page.text(l.x, l.y, ContentSize());
    for (double row : rows) {
        page.text(x0 + Mm(22), row + Mm(5), ContentSize());
        page.text(x0 + Mm(42), row + Mm(5), ContentSize());
    }

    if (full) {
        TitleFont();
        p.setFontUnderline(true);
        PrintTitleCentred(
            Title(QStringLiteral("移机"), QStringLiteral("用 户 移 机 登 记")), TableWidthMm, y0 + Tw(226));
    }

    // From here on an element that cannot be drawn is left out.
    Resume([&] {
        ContentFont();
        p.setFontUnderline(false);
    });
    if (full) {
        Resume([&] {
            p.setDrawWidth(2 * sngPrintScale);
            p.box(x0, yb, right, bottom);
        });
        Resume([&] { p.setDrawWidth(1); });
        for (double rule : RowRulesTw)
            Resume([&] { p.line(x0, yb + Tw(rule), right, yb + Tw(rule)); });
        Resume([&] { p.line(x0 + Mm(20), yb, x0 + Mm(20), bottom); });
        Resume([&] { p.line(x0 + Mm(40), yb, x0 + Mm(40), bottom); });
        for (const Label &l : labels)
            Resume([&] { PrintAt(l.x, l.y, QString::fromUtf16(l.text)); });
    }

    for (int row = 0; row < 3; ++row) {
        const int date = 2 * row + 1;
        Resume([&] { PrintAt(x0 + Mm(22), rows[row] + Mm(5), Resolve(Item(date))); });
        Resume([&] { PrintAt(x0 + Mm(42), rows[row] + Mm(5), Resolve(Item(date + 1))); });
    }
}

} // namespace basPrintTv

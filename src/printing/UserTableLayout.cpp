// The subscriber registration card (mode 1): a ruled card 100 mm wide, or its values alone on a printed card.
#include "FormParts.h"
#include "LiveText.h"
#include "basPrintTv.h"

#include "core/Seams.h"

#include <QDate>

namespace basPrintTv {

namespace {

constexpr double CardWidthMm = 100;
// The card's top edge stands 600 twips below the base line: just under the title's underline.
constexpr double CardTopTw = 600;

} // namespace

void PrintUserTable()
{
    PrintSurface &p = Device();
    const double x0 = X0();
    const double y0 = Y0();
    const bool full = !bPrintTaoDa;
    // The body follows the title's size; with no title on a printed card there is nothing to follow.
    const double yt = full ? y0 + Mm(sngPrintTitleSize - 16) : y0;
    const double yb = yt + Mm(11);
    const QDate today = Seams::today();

    const double right = x0 + Mm(CardWidthMm);
    const double top = yt + Tw(CardTopTw);
    const double bottom = yt + Mm(62);
    // The column rules: from the card's top edge (0) or a band's top, down to a band's bottom, in mm below Yt.
    const double columns[][3] = { { 20, 0, 54 }, { 48, 0, 36 }, { 68, 0, 36 }, { 48, 45, 54 }, { 68, 45, 54 } };
    auto columnTop = [&](const double *c) { return c[1] > 0 ? yt + Mm(c[1]) : top; };
    const FormLabel labels[] = {
        { 3, 2, u"用户名称:" },
        { 50, 2, u"编号:" },
        { 3, 10, u"联系电话:" },
        { 50, 10, u"身 份 证:" },
        { 3, 20, u"用户类型:" },
        { 50, 20, u"开通日期:" },
        { 3, 28, u"地址：" },
        { 3, 37, u"初装费:" },
        { 3, 46, u"发证日期：" },
        { 38, 46, u"年" },
        { 53, 46, u"月" },
        { 68, 46, u"日" },
        { 50, 37, u"月租至:" },
    };
    const FormValue values[] = {
        { 23, 2, 1 },
        { 70, 2, 2 },
        { 23, 10, 3 },
        { 70, 10, 4 },
        { 23, 20, 5 },
        { 70, 20, 6 },
        { 23, 28, 7 },
        { 23, 37, 8 },
        { 70, 37, 9 },
    };
    // The date of issue: year, month and day before their characters.
    const double issue[] = { 25, 46, 60 };

    // A printed card carries the frame, rules and labels; its values keep to the same rooms.
    FormPage page;
    if (full)
        page.title(x0 + Mm(CardWidthMm) / 2, y0 + Mm(1), TitleSize());
    page.box(x0, top, right, bottom);
    for (int i = 2; i <= 6; ++i)
        page.rule(x0, yt + Mm(9 * i), right, yt + Mm(9 * i));
    for (const auto &c : columns)
        page.rule(x0 + Mm(c[0]), columnTop(c), x0 + Mm(c[0]), yt + Mm(c[2]));
    PlanLabels(page, x0, yb, labels);
    PlanValues(page, x0, yb, values);
    for (double x : issue)
        page.text(x0 + Mm(x), yb + Mm(46), ContentSize());

    if (full) {
        TitleFont();
        p.setFontUnderline(true);
        PrintTitleCentred(Title(QStringLiteral("用户表"), QStringLiteral("网络用户表")), CardWidthMm, y0 + Mm(1));
        p.setFontUnderline(false);
    }

    // On a blank card an element that cannot be drawn is left out. On a printed card the first failure ends the
    // card and is reported, so that a half-filled card is not taken for a good one.
    auto step = [full](const std::function<void()> &statement) {
        if (full)
            Resume(statement);
        else
            statement();
    };

    if (full) {
        step([&] {
            p.setDrawWidth(2 * sngPrintScale);
            p.box(x0, top, right, bottom);
        });
        for (int i = 2; i <= 6; ++i)
            step([&] { p.line(x0, yt + Mm(9 * i), right, yt + Mm(9 * i)); });
        for (const auto &c : columns)
            step([&] { p.line(x0 + Mm(c[0]), columnTop(c), x0 + Mm(c[0]), yt + Mm(c[2])); });
    }
    step([&] { ContentFont(); });

    if (full)
        PrintLabels(x0, yb, labels);
    for (const FormValue &v : values)
        step([&] { PrintAt(x0 + Mm(v.x), yb + Mm(v.y), Resolve(Item(v.item))); });
    // The date of issue is the day the card is drawn, whatever the list's item 10 holds.
    step([&] { PrintAt(x0 + Mm(issue[0]), yb + Mm(46), today.year()); });
    step([&] { PrintAt(x0 + Mm(issue[1]), yb + Mm(46), today.month()); });
    step([&] { PrintAt(x0 + Mm(issue[2]), yb + Mm(46), today.day()); });
}

} // namespace basPrintTv

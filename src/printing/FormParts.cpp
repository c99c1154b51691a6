#include "FormParts.h"

#include "basPrintTv.h"

namespace basPrintTv {

void DrawFrame(double x1, double y1, double x2, double y2)
{
    PrintSurface &p = Device();
    Resume([&] {
        p.setDrawWidth(2 * sngPrintScale);
        p.box(x1, y1, x2, y2);
    });
    Resume([&] { p.setDrawWidth(1); });
}

void DrawRules(double left, double top, std::span<const FormRule> rules)
{
    PrintSurface &p = Device();
    for (const FormRule &r : rules)
        Resume([&] { p.line(left + Mm(r.x1), top + Mm(r.y1), left + Mm(r.x2), top + Mm(r.y2)); });
}

void PrintLabels(double left, double top, std::span<const FormLabel> labels)
{
    for (const FormLabel &l : labels)
        Resume([&] { PrintAt(left + Mm(l.x), top + Mm(l.y), QString::fromUtf16(l.text)); });
}

void PrintValues(double left, double top, std::span<const FormValue> values)
{
    for (const FormValue &v : values)
        Resume([&] { PrintAt(left + Mm(v.x), top + Mm(v.y), Item(v.item)); });
}

void PlanRules(FormPage &page, double left, double top, std::span<const FormRule> rules)
{
    for (const FormRule &r : rules)
        page.rule(left + Mm(r.x1), top + Mm(r.y1), left + Mm(r.x2), top + Mm(r.y2));
}

void PlanLabels(FormPage &page, double left, double top, std::span<const FormLabel> labels)
{
    for (const FormLabel &l : labels)
        page.text(left + Mm(l.x), top + Mm(l.y), ContentSize(), true);
}

void PlanValues(FormPage &page, double left, double top, std::span<const FormValue> values)
{
    for (const FormValue &v : values)
        page.text(left + Mm(v.x), top + Mm(v.y), ContentSize());
}

double ContentSize()
{
    return sngPrintContentSize * sngPrintScale;
}

double TitleSize()
{
    return sngPrintTitleSize * sngPrintScale;
}

} // namespace basPrintTv

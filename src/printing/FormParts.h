#pragma once

#include "FormPage.h"

#include <span>

// The pieces the receipt, work-order and registration-card forms are drawn from. Positions are in millimetres from an
// origin on the surface (in twips); like every statement after a layout's resume point, a piece that cannot be drawn is
// left out and the next one is still drawn.
namespace basPrintTv {

struct FormLabel
{
    double x, y;
    const char16_t *text;
};

struct FormValue
{
    double x, y;
    int item; // the content item shown there
};

struct FormRule
{
    double x1, y1, x2, y2;
};

// The outer frame of a blank form, between two corners in twips, drawn in double width; the pen is back at width 1
// afterwards.
void DrawFrame(double x1, double y1, double x2, double y2);
void DrawRules(double left, double top, std::span<const FormRule> rules);
void PrintLabels(double left, double top, std::span<const FormLabel> labels);
void PrintValues(double left, double top, std::span<const FormValue> values);

// The same pieces entered in the plan of a page, drawn or not (pre-printed stationery carries its rules and labels,
// and the values keep to the same rooms there). Texts are planned at the content size.
void PlanRules(FormPage &page, double left, double top, std::span<const FormRule> rules);
void PlanLabels(FormPage &page, double left, double top, std::span<const FormLabel> labels);
void PlanValues(FormPage &page, double left, double top, std::span<const FormValue> values);
// The content and title sizes at the current scale, in points.
double ContentSize();
double TitleSize();

} // namespace basPrintTv

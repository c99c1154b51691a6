#pragma once

#include "WorkOrderValues.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

// The printed work order: its 18-value content list, computed from the order as the work-order window shows it,
// and the choice between the dispatch order (mode 40) and the construction order (mode 41).
namespace WorkOrderPrint {

// The leading number of the option "施工单格式" (section "System"), stored as the chosen list text
// ("0-缺省格式", "1-增‘IP-网关-DNS-MAC’字样格式"); 0 when there is none.
int ConstructionFormat();
// Mode 41 (construction order) for a format other than 0, else mode 40 (dispatch order).
long PrintMode(int format);
// The business types an order is printed for at once; any other text in the box prints nothing.
bool IsPrintedType(const QString &businessType);

// Items 1 to 18, in the order both work-order layouts read them; today is the date of printing.
QVariantList Build(const WorkOrderValues &values, const QDate &today);

// What the work-order window shows now, or nothing once it is closed. The construction order reads the window's
// dates and address through it each time the preview paints.
using WindowReader = std::function<std::optional<WorkOrderValues>()>;

// Prints the order (bShowSetup false) or opens the preview and layout window on it (true), behind the right
// 打印权限. Returns false when the right was refused. Any failure on the way is reported and ends the request.
bool doPrint(const WorkOrderValues &values, bool bShowSetup, WindowReader window = {});

} // namespace WorkOrderPrint

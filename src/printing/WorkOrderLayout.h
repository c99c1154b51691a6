#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// The two printed forms of a work order share one content list of 18 values (mode 40, the dispatch order, and
// mode 41, the construction order). The construction order also prints the order's two dates and its address as
// the work-order window holds them when the page is drawn, so that a repaint of the preview follows the window.
namespace basPrintTv {

struct OrderWindowValues
{
    QDate acceptance; // 受理时间 picker
    QDate appointment; // 预约时间 picker
    QString address; // address box
};

// Answers what the work-order window holds now, or nothing once the window is gone.
using OrderWindowSource = std::function<std::optional<OrderWindowValues>()>;

// Hands the construction order the window it reads from, with the values of the order being printed. While the
// source answers, every drawing reads it again; once it stops answering, the page keeps what it read last.
void SetOrderWindow(OrderWindowSource source, const OrderWindowValues &atPrint);
// The values the construction order draws now (asks the source first).
OrderWindowValues OrderWindowNow();

// "YYYY年MM月DD日"; empty for a date that is not set.
QString ChineseDate(const QDate &date);

} // namespace basPrintTv

#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>

namespace engine {
class Database;
}
namespace modGlobe {
class ReadRun;
}

// The subscriber lists of the 用户 menu and the subscriber statistics of the tools menu.
namespace subscribers {

// What the general list window is asked to show: an SQL text over 用户资料 and its title.
struct StatusList
{
    QString sql;
    QString title;
};

// Where the arrears and paid-up lists draw the line, as the options dialog stored it.
struct Threshold
{
    bool byDate = true; // by 终止日期; otherwise by 当前余额
    QDate date;
    Money amount;
};

// The thresholds as read from section "System"; a stored value that cannot be read leaves its default
// (today for a date, 0 for an amount).
Threshold ArrearsThreshold(); // QianFei, QianFeiDate, YuEQianFei
Threshold PaidThreshold(); // YiJiao, YiJiaoDate, yuEYiJiao
// A date as the options dialog may have stored it; invalid when the text is none of the known forms.
QDate SettingDate(const QString &text);

StatusList NoStopList(); // 计费用户(未报停)
StatusList StopCalcList(); // 未计费用户(报停)
StatusList ArrearsList(const Threshold &t); // 欠费用户 and 未交费用户
StatusList PaidList(const Threshold &t); // 已交费用户
StatusList ArrearsList();
StatusList PaidList();

struct UserStatistics
{
    int registered = 0; // N
    int unpaid = 0; // Z: balance exactly 0
    int paid = 0; // P: balance above 0
    Money paidSum; // SP
    int arrears = 0; // M: balance below 0
    Money arrearsSum; // SM, negative or 0
};

// Each step that fails is skipped and the numbers gathered so far stand; reads, when given, keeps the first failure,
// so that figures short of a step are never shown as the statistics.
UserStatistics CountUsers(engine::Database &db, modGlobe::ReadRun *reads = nullptr);
// The message of 用户统计, line by line.
QString StatisticsMessage(const UserStatistics &s);

} // namespace subscribers

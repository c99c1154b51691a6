/*
 * Compares the stored YYMM month with today and turns the operator's answers into an outcome.
 * steps only calculates; decide puts the questions in a fixed order, and the first conclusive
 * answer returns. AskedDay keeps a day in a file-wide variable that askedDay reads, and its
 * destructor puts back the earlier value, so nested scopes unwind correctly.
 */
#include "MonthChange.h"

#include "Seams.h"
#include "modGlobe.h"

namespace MonthChange {

namespace {

const QString kClockTitle = QStringLiteral("时间错误警告");

QDate g_askedDay;

// Gives consecutive months consecutive numbers across a year's end: 812 becomes 8 * 12 + 12 = 108
// and 901 becomes 9 * 12 + 1 = 109.
int monthIndex(int twoDigitYear, int month)
{
    return twoDigitYear * 12 + month;
}

} // namespace

QDate askedDay()
{
    return g_askedDay;
}

AskedDay::AskedDay(const QDate &day) : m_before(g_askedDay)
{
    g_askedDay = day;
}

AskedDay::~AskedDay()
{
    g_askedDay = m_before;
}

int yymm(const QDate &date)
{
    return (date.year() % 100) * 100 + date.month();
}

Steps steps(int month, const QDate &today)
{
    Steps s;
    const int t = yymm(today);
    if (t == month) {
        s.same = true;
        return s;
    }
    const int storedYear = month / 100;
    const int storedMonth = month % 100;
    const int year = today.year() % 100;
    // From 811 to 901 the difference is 109 - 107 = 2, so this is set; from 812 to 901 it is 1 and
    // stays clear.
    s.twoMonths = monthIndex(year, today.month()) - monthIndex(storedYear, storedMonth) > 1;
    s.yearNotJanuary = year != storedYear && today.month() != 1;
    s.before = t < month;
    return s;
}

Outcome decide(int month, const QDate &today)
{
    const Steps s = steps(month, today);
    if (s.same)
        return Outcome::Nothing;

    // Both answers end the program; anything but Yes only adds the instructions first.
    if (s.twoMonths) {
        const int answer = Seams::MsgBox(
            QStringLiteral(
                "警告: 由于人为更改了系统时间 ,系统月份值大于系统记录的最后月份差2个月，请确认系统月份是否有误?"
                "否则请通过系统管理员修改数据库system中的Month值!"),
            Seams::YesNo, Seams::Critical, kClockTitle);
        if (answer != Seams::Yes)
            Seams::MsgBox(
                QStringLiteral("请退出系统，然后将月份值改至上月，然后再启动系统，以扣掉上月的费用。再将月份改回来！"));
        return Outcome::End;
    }
    // One month forward into another year always lands in January, so past the two-month check
    // this means an earlier month, such as 812 after 901. Answering No therefore leads on to the
    // next warning as well.
    if (s.yearNotJanuary) {
        const int answer = Seams::MsgBox(
            QStringLiteral("警告: 由于人为更改了系统时间 ,系统的月份值应该是1月份，请确认系统月份是否有误?"
                           "否则请通过系统管理员修改数据库system中的Month值!"),
            Seams::YesNo, Seams::Critical, kClockTitle);
        if (answer == Seams::Yes)
            return Outcome::End;
    }
    if (s.before) {
        const int answer = Seams::MsgBox(
            QStringLiteral("警告: 由于人为更改了系统时间 ,系统日期值小于系统记录的最后日期数，请确认是否有误?"
                           "通过系统管理员修改数据库system中的Month值要小于等于当前日期值!"),
            Seams::YesNo, Seams::Critical, kClockTitle);
        if (answer == Seams::Yes)
            return Outcome::End;
        // Deducting now would store a month before the last deduction and charge that month a second time.
        return Outcome::GoOn;
    }

    // Only a step of exactly one month gets this far.
    const int answer = Seams::MsgBox(QStringLiteral("系统月份已改变,是否扣除本月未报停用户账户余额? 请选择是以扣除")
            + today.toString(QStringLiteral("yy年MM月")) + QStringLiteral("的费用！"),
        Seams::YesNo, Seams::Question);
    if (answer != Seams::Yes) {
        const int goOn = Seams::MsgBox(
            QStringLiteral("没有扣除本月用户账户余额将可能导致重复扣除费用等操作失误。真的要进入系统吗？"),
            Seams::YesNo, Seams::Exclamation, QStringLiteral("警告"), 2);
        return goOn == Seams::Yes ? Outcome::GoOn : Outcome::End;
    }
    // Checked only after a Yes: an operator without the right may decline the deduction and still
    // go on, but agreeing to it ends the program.
    if (!modGlobe::CheckRight(QStringLiteral("月扣余额"))) {
        Seams::MsgBox(QStringLiteral("没有扣除用户余额权限，请通过具有该权限的操作员扣除用户本月应扣金额!"),
            Seams::OkOnly, Seams::Critical);
        return Outcome::End;
    }
    return Outcome::Deduct;
}

} // namespace MonthChange

#pragma once

#include <QDate>

// The check at each start whether the calendar month has moved on since the last rent deduction.
namespace MonthChange {

// A date as the whole number YYMM (May 2008 -> 805), as System.Month holds it.
int yymm(const QDate &date);

// Which of the clock warnings apply for the stored month and today. Months are counted with their years, so a
// jump from November to January is as much a jump of two months as one from May to July.
struct Steps
{
    bool same = false; // today's YYMM equals Month: nothing to do
    bool twoMonths = false; // two months or more later: the program always ends
    bool yearNotJanuary = false; // another year, but not January: ends unless the operator goes on
    bool before = false; // before Month: ends unless the operator goes on, and then never deducts
};
Steps steps(int month, const QDate &today);

enum class Outcome {
    Nothing, // same month
    End, // the program ends
    GoOn, // the program goes on without a deduction; Month is unchanged
    Deduct, // the operator holds 月扣余额 and the deduction is to run
};

// Asks the questions of the check through the seams (and the right 月扣余额 through modGlobe::CheckRight) and
// tells what follows. Runs no deduction itself.
Outcome decide(int month, const QDate &today);

// The day the deduction question named, while the deduction the operator agreed to runs: that day's month is the
// one deducted and stored, however long the answer took (past midnight at the end of a month, say). Invalid when
// no question started the run; the run then deducts the month of today.
QDate askedDay();
// Sets the asked day for as long as it lives.
class AskedDay
{
public:
    explicit AskedDay(const QDate &day);
    ~AskedDay();
    AskedDay(const AskedDay &) = delete;
    AskedDay &operator=(const AskedDay &) = delete;

private:
    QDate m_before;
};

} // namespace MonthChange

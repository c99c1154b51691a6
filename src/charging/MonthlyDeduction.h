#pragma once

#include "core/Money.h"

#include <QDate>
#include <functional>

// The monthly rent deduction over the open data file (dbData, wsData, rSystem): takes 月租 from 当前余额 of every
// billed subscriber whose 开通日期 has come and stores the new System.Month, all in one transaction. A failing
// step is reported and the operator chooses Abort, Retry or Ignore.
class MonthlyDeduction
{
public:
    struct Totals
    {
        Money sum; // rents taken (rows whose save failed are not in it)
        int done = 0; // rows gone through
        int notBegun = 0; // billed rows whose 开通日期 has not come (or is empty)
        int noRent = 0; // billed rows without a 月租 (Null): left unchanged
        bool skipped = false; // the month was already deducted (by another workstation, or before)
        bool aborted = false; // the operator chose Abort, or the transaction was lost: nothing was kept
        bool lost = false; // SQLite rolled the transaction back by itself; no Retry or Ignore was offered
    };

    // Called once the rows are counted, and after each row with the rows done.
    std::function<void(int rows)> onStart;
    std::function<void(int done)> onRow;

    // True when the deduction was committed.
    bool run(const QDate &today);
    const Totals &totals() const { return m_totals; }
    // The three-line summary shown after a committed run.
    static QString summaryText(const Totals &totals);
    // Told after a run whose transaction was lost.
    static QString lostText();
    // Told after a run that found the month of day already deducted, by another workstation.
    static QString alreadyDoneText(const QDate &day);

private:
    enum class StepResult { Done, Ignored, Aborted };
    template<class F> StepResult step(F &&f);

    Totals m_totals;
};

#pragma once

#include "core/Money.h"

#include <QWidget>

class QLabel;

// The progress window of the monthly rent deduction. Calc takes this month's 月租 from 当前余额 of every billed
// subscriber whose 开通日期 has come and stores the new System.Month, all in one transaction.
class fCalc : public QWidget
{
    Q_OBJECT

public:
    explicit fCalc(QWidget *parent = nullptr);

    // What one run did.
    struct Totals
    {
        Money sum; // rents taken (rows whose save failed are not in it)
        int done = 0; // rows gone through
        int notBegun = 0; // billed rows whose 开通日期 has not come (or is empty)
        int noRent = 0; // billed rows without a 月租 (Null): left unchanged
        bool skipped = false; // another workstation had already deducted this month
        bool aborted = false; // the operator chose Abort: nothing was kept
    };

    // True when the deduction was committed. The window closes itself at the end of a run.
    bool Calc();
    const Totals &totals() const { return m_totals; }
    // The three-line summary shown after a committed run.
    static QString summaryText(const Totals &totals);

    QLabel *lblTip = nullptr;
    QLabel *lblNUM = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class StepResult { Done, Ignored, Aborted };
    template <class F>
    StepResult step(F &&f);

    Totals m_totals;
};

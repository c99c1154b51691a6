#pragma once

#include "MonthlyDeduction.h"

#include <QWidget>

class QLabel;

// The progress window of the monthly rent deduction. It has no input; the run closes it.
class fCalc : public QWidget
{
    Q_OBJECT

public:
    using Totals = MonthlyDeduction::Totals;

    explicit fCalc(QWidget *parent = nullptr);

    // Runs the deduction with its progress and summary. True when the deduction was committed. After Abort the
    // main window is closed with its usual steps.
    bool Calc();
    const Totals &totals() const { return m_totals; }

    QLabel *lblTip = nullptr;
    QLabel *lblNUM = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Totals m_totals;
};

#pragma once

#include "ChargeStatistics.h"
#include "core/Globals.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QRadioButton;

// Charge records of a period and operator: listed in the general list window, or counted and summed per
// operator into a previewed table. Reads only.
class fRPDangBanToravex : public QDialog
{
    Q_OBJECT

public:
    explicit fRPDangBanToravex(QWidget *owner = nullptr);

    // Loads the dialog when it is not loaded, then shows it modally; returns when it is hidden or closed.
    static void Run();
    static fRPDangBanToravex *instance();

    bool Form_Load();
    // Each showing starts at today 00:00 and ends now.
    void Form_Activate();
    void Options_Click(int index);
    void cmdOk_Click();
    void cmdTongJi_Click();

    ChargeStatistics::Period period() const;
    QString operatorText() const;

    QRadioButton *Options[4] = {};
    QComboBox *cbo = nullptr;
    QDateTimeEdit *dtpTimeStart = nullptr;
    QDateTimeEdit *dtpEnd = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdTongJi = nullptr;
    QPushButton *cmdCanCel = nullptr;

    // The record list's query, built by the last "记 录 &J".
    ChargeStatistics::Query sSql;

private:
    void BuildRecordSql();
    void setPeriod(const ChargeStatistics::Period &p);

    RecordsetPtr rOperators;
    bool m_settingPeriod = false;
    static QPointer<fRPDangBanToravex> s_instance;
};

#pragma once

#include "SubscriberSearch.h"
#include "core/Globals.h"
#include "desktop/ListSort.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

// The subscriber search: one query from the criteria of three panels, its result in the window's own list, or,
// above 1000 rows, in the general list window. Every text of the operator reaches the query as a parameter.
class fFindUser : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOwnListLimit = 1000;

    explicit fFindUser(QWidget *parent = nullptr);
    ~fFindUser() override;

    static fFindUser *instance();

    void Form_Load();
    void Form_Activate();
    void TabStrip_Click(int index);

    // The criteria as the inputs hold them.
    subscribers::SearchCriteria criteria() const;

    void cmdBeginFind_Click();
    void cmdKong_Click();
    void cmdView_Click();
    void cmdClose_Click();
    void Lvw_ColumnClick(int column);
    void Lvw_DblClick();

    QString sFindSql;
    RecordsetPtr rFind;

    QTabBar *TabStrip = nullptr;
    QWidget *Panel[3] = {};
    // 用户身份
    QLineEdit *txtName = nullptr;
    QLineEdit *txtIPDiZhi = nullptr;
    QComboBox *cboQiYi = nullptr;
    QLineEdit *txtDanWei = nullptr;
    QLineEdit *txtDiZhi = nullptr;
    QLineEdit *txtDianHua = nullptr;
    // 用户费用
    QRadioButton *OptZiLiao = nullptr;
    QRadioButton *OptQianFei = nullptr;
    QRadioButton *OptYiShouFei = nullptr;
    QLineEdit *txtShenFenZheng = nullptr;
    QComboBox *cboCalc = nullptr;
    QLineEdit *txtYeE1 = nullptr;
    QLineEdit *txtYuE2 = nullptr;
    QDateEdit *dtpEnd1 = nullptr;
    QDateEdit *dtpEnd2 = nullptr;
    QDateEdit *dtpYiShou1 = nullptr;
    QDateEdit *dtpYiShou2 = nullptr;
    // 用户类型
    QLineEdit *txtAnZhuangRenRuan = nullptr;
    QComboBox *cboLX = nullptr;
    QDateEdit *dtpTimeStart = nullptr;
    QDateEdit *dtpEnd = nullptr;

    QPushButton *cmdBeginFind = nullptr;
    QPushButton *cmdKong = nullptr;
    QPushButton *cmdView = nullptr;
    QPushButton *cmdClose = nullptr;
    QTreeWidget *Lvw = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void showInListWindow();
    void applySort();

    ListSort m_sort;
};

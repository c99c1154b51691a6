#pragma once

#include "ChargeRecords.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// This month's charge records, day by day: shown in the general list window or deleted. Deleting charges
// changes no subscriber record. Not modal; the main window owns it.
class fViewMoney : public QDialog
{
    Q_OBJECT

public:
    explicit fViewMoney(QWidget *owner = nullptr);

    // Shows the one browser, loading it first when it is not open.
    static fViewMoney *Open();
    static fViewMoney *instance();

    bool Form_Load();
    void trvMoeny_NodeClick(QTreeWidgetItem *node);
    void cmdView_Click();
    void cmdOk_Click();
    void cmdExpand_Click();
    void cmdDelete_Click();
    void cmdDelAll_Click();
    void cmdHelp_Click();

    QTreeWidgetItem *currentEntry() const { return m_current; }

    QTreeWidget *trvMoeny = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdView = nullptr;
    QPushButton *cmdExpand = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdDelAll = nullptr;

private:
    ChargeRecords::Filter filterOf(const QTreeWidgetItem *node) const;

    QTreeWidgetItem *m_current = nullptr;
    static QPointer<fViewMoney> s_instance;
};

#pragma once

#include "core/Globals.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The subscriber chooser: the caller fills the list with the rows its keyword search found, lends its table
// recordset on 用户资料, and shows the dialog modally. The dialog positions that recordset on the picked entry
// and returns the picked 编号 in sName (empty when cancelled). From the payment window each pick is shown there at
// once as a preview.
class fPayFind : public QDialog
{
    Q_OBJECT

public:
    explicit fPayFind(QWidget *parent = nullptr);
    ~fPayFind() override;

    // The loaded chooser, created on first use (owned by the main window when there is one).
    static fPayFind *instance();
    // Drops the loaded chooser (the caller does so after a pick).
    static void Unload();

    // The list shows at most this many entries.
    static constexpr int MaxEntries = 100;

    // Adds one candidate. After the MaxEntries-th entry the operator is told that only a part is listed and false
    // is returned: add no more.
    bool AddEntry(const QString &name, const QString &number, const QString &address);
    void SelectFirst();
    // An entry picked (clicked, or the first one on activation).
    void EntryClicked(QTreeWidgetItem *item);

    QTreeWidget *Lst = nullptr;
    RecordsetPtr rUser;
    bool bTagPaiGong = false;
    QString sName;
    // What the payment window does with each pick while bTagPaiGong is False: it shows the subscriber at once.
    std::function<void()> showInPayment;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    static QPointer<fPayFind> s_instance;
};

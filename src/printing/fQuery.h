#pragma once

#include "core/Globals.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {
class AbstractQueryBuilder;
}

// The business tables of the data file and the queries operators saved in it: shown in the general list window,
// deleted, printed as a list, and new queries built with the query builder and the column chooser.
class fQuery : public QWidget
{
    Q_OBJECT

public:
    explicit fQuery(QWidget *parent = nullptr);
    ~fQuery() override;

    static fQuery *instance();
    // Shows the one window in the main window, loading it first; nullptr when the load failed.
    static fQuery *Open();

    // Lists the tables and stored queries; false (after the error message) when the data file cannot be read.
    bool Form_Load();
    void Form_Activate();

    // Asks and deletes the stored query of the entry; true when it was deleted.
    bool doDel(QTreeWidgetItem *Item);
    // Saves "SELECT <fields>" from the builder's source with its condition under a name the operator types.
    void doBuildQurey(const QString &sToOut);
    void P_FindUnload(const QString &sAllSQL, const QString &sQureySql, bool *Cancel);

    void cmdRun_Click();
    void cmdNew_Click();
    void cmdDel_Click();
    void cmdPrint_Click();
    void cmdPV_Click();
    void Lvw_ItemClick(QTreeWidgetItem *item);

    // The entry's kind: "T" table, "Q" saved query, "D" a query just deleted.
    static QString entryTag(const QTreeWidgetItem *item);
    // The name of the table or query behind the entry.
    static QString entryName(const QTreeWidgetItem *item);

    QTreeWidget *Lvw = nullptr;
    QPushButton *cmdRun = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdNewTable = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPV = nullptr;
    QPushButton *cmdClose = nullptr;

    // The source chosen in the builder; read by the column chooser.
    RecordsetPtr R;
    QString sCondition;
    QTreeWidgetItem *pLastItem = nullptr;
    report::AbstractQueryBuilder *builder() const { return P.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidgetItem *addEntry(const QString &name, const QString &tag);

    std::unique_ptr<report::AbstractQueryBuilder> P;
    QString m_source; // the builder's CboView while a query is being made
    bool m_counted = false;
    static QPointer<fQuery> s_instance;
};

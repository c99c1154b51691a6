#pragma once

#include "core/Globals.h"
#include "desktop/ListSort.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The subscriber list window: the rows of 用户资料 page by page, each with the mark of its billing and payment
// status. The page position lives in rUser: after a full page it stands on the row after the page; after the
// last, short page on the last row, with sngPageRows one less than the rows shown.
class fUser : public QWidget
{
    Q_OBJECT
public:
    // Roles of an entry besides its text and tool tip.
    enum Role { TagRole = Qt::UserRole + 1, LargeIconRole, SmallIconRole };

    explicit fUser(QWidget *parent = nullptr);
    ~fUser() override;

    static fUser *instance();

    // The load on the first showing: counts the window as open, lists the first page.
    void Form_Load();
    // Makes the list the current list of the popup menu.
    void Form_Activate();

    // Opens rUser; with rows, sets the caption and lists the first page. False when there is no row.
    bool doFill();
    // Rebuilds the headers from bHideField and lists the first page again.
    void doListFill();
    // Fills one page from the current row of rUser.
    void DoFillContent();

    void cmdNew_Click();
    void cmdAll_Click();
    void cmdToLst_Click();
    void cmdFind_Click();
    void cmdPrint_Click();
    void cmdPrintView_Click();
    void cmdToOut_Click();
    void cmdNext_Click();
    void cmdPrvou_Click();
    void cmdListCount_Click();
    void Lvw_ColumnClick(int column);
    void Lvw_ItemClick(QTreeWidgetItem *item);

    // The rows a page holds: sngPageSize to the nearest whole number, a half to the even one.
    int wholePageSize() const;

    RecordsetPtr rUser;
    float sngPageSize = 100.0f;
    float sngPageRows = 0.0f;
    QTreeWidgetItem *pBoldItem = nullptr;

    QTreeWidget *Lvw = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdAll = nullptr;
    QPushButton *cmdToLst = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPrintView = nullptr;
    QPushButton *cmdToOut = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdPrvou = nullptr;
    QPushButton *cmdListCount = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void BuildHeaders();
    void nextPage();
    void applySort();

    bool m_loaded = false;
    bool m_columnsSet = false; // hidden-column flags reset for the fields of 用户资料
    ListSort m_sort;
};

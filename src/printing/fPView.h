#pragma once

#include "desktop/ListSort.h"
#include "desktop/ListWindow.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QLabel;
class QMdiSubWindow;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The general list window "列表查看": any recordset with a title, a count line, pages of a chosen size, sortable
// columns and a detail box per row, read-only. One instance, loaded by the first request and reused.
class fPView : public QWidget, public AbstractListWindow
{
    Q_OBJECT

public:
    // The loaded window, or nullptr.
    static fPView *instance();
    // The loaded window, loaded (not yet shown) when missing.
    static fPView *Load();
    ~fPView() override;

    // AbstractListWindow
    void setStitle(const QString &NewTitle) override;
    void doFill(bool bR, const RecordsetPtr &R) override;
    void doListFill() override;
    void TongJi() override;
    RecordsetPtr recordset() const override { return rFill; }
    QTreeWidget *listView() const override { return Lvw; }
    QString title() const override { return sTitle; }
    void showAndFocus() override;
    QWidget *widget() override { return this; }

    // Columns from bHideField, then one page from the current position.
    void BuildHeaders();
    void FillPage();
    // Prints (bShow false) or previews the selected rows as a table.
    void DoSelPrint(bool bShow);
    // What the window's activation does: its list becomes the current list, titled with sTitle.
    void Form_Activate();

    RecordsetPtr rFill;
    QString sTitle;
    float sngPageSize = 100.0f;
    float sngPageRows = 0.0f;

    std::array<QLabel *, 2> LblTitle {};
    std::array<QLabel *, 2> lblNUM {};
    QLabel *Label1 = nullptr;
    QLabel *LblBackColor = nullptr;
    QTreeWidget *Lvw = nullptr;
    QPushButton *cmdPrV = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdSet = nullptr;
    QPushButton *CmdToOut = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdPre = nullptr;
    QPushButton *cmdAll = nullptr;
    QPushButton *cmdListCount = nullptr;
    QPushButton *cmdListCol = nullptr;

public slots:
    void cmdPrV_Click();
    void cmdPrint_Click();
    void cmdSet_Click();
    void CmdToOut_Click();
    void cmdNext_Click();
    void cmdPre_Click();
    void cmdAll_Click();
    void cmdListCount_Click();
    void cmdListCol_Click();
    void Lvw_ColumnClick(int column);
    void Lvw_DblClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit fPView(QWidget *parent = nullptr);
    void buildUi();
    void setCountLine(const QString &text);
    void layoutControls();

    ListSort m_sort;
    // The controls stand on a body that scrolls when the window is smaller than the list and its button row need
    // (tiled beside other windows on a small screen).
    QWidget *m_body = nullptr;
};

// Helpers of the list window that do not need it.
namespace ListText {
// Rounds half to even, as the page size is taken to a whole number of rows.
int RoundHalfEven(double value);
// The number at the start of text (0 when it starts with none), "." as the decimal point.
double LeadingNumber(const QString &text);
// Whether text reads as a plain number (an empty text, a word or a date does not).
bool IsNumeric(const QString &text);
} // namespace ListText

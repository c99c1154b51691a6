/*
 * Pages the table 用户资料 through a tree list and offers sorting, column choice, printing and export
 * of the rows listed. Form_Load() opens rUser through doFill(); doListFill() then rebuilds the
 * headers, goes to the first row and calls nextPage(). DoFillContent() reads from wherever rUser
 * stands and moves it on, so the recordset itself remembers the page. Paging back is worked out
 * from that position together with sngPageRows, and code that moves rUser between fills must keep
 * the two in step. The hidden-column flags, the progress bar and pCurList live outside the class,
 * and the flags must fit this table before headers are built.
 */
#include "fUser.h"

#include "SubscriberSearch.h"
#include "UserEntry.h"
#include "core/ReadRun.h"
#include "core/Seams.h"
#include "core/SkipOnError.h"
#include "core/modGlobe.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListLook.h"
#include "desktop/ListMenus.h"
#include "desktop/ListWindow.h"
#include "desktop/WaitCursor.h"
#include "desktop/modGlobeForms.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

QPointer<fUser> g_instance;

const QString kTitle = QStringLiteral("用户资料");

using modGlobe::SkipOnError;

// Reports an exception and swallows it, so the steps after the call still run. SkipOnError is used
// instead where a failure is not worth telling the operator. A value assigned inside f keeps its
// earlier setting when f throws, so callers preset the cautious answer.
template<class F> void reportOnError(F &&f)
{
    try {
        f();
    } catch (...) {
        modGlobe::ReportError();
    }
}

} // namespace

fUser::fUser(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fUser"));
    setWindowTitle(QStringLiteral("用户管理"));
    buildUi();
    // A QPointer, so instance() gives nullptr again once the window is destroyed, with no reset in
    // the destructor.
    g_instance = this;
}

fUser::~fUser()
{
    // Lowers the count only if Form_Load() raised it; a window that was built but not loaded was
    // not counted.
    if (m_loaded)
        --iOpenForms;
    // The list is destroyed with this window, so the global must not go on pointing at it. Another
    // window's list is left in place.
    if (pCurList == Lvw)
        pCurList = nullptr;
}

fUser *fUser::instance()
{
    return g_instance;
}

void fUser::buildUi()
{
    auto *outer = new QHBoxLayout(modGlobe::ScrollingBody(this));
    Lvw = new QTreeWidget(this);
    Lvw->setObjectName(QStringLiteral("Lvw"));
    Lvw->setRootIsDecorated(false);
    Lvw->setUniformRowHeights(true);
    // Without this policy customContextMenuRequested, connected below, is not emitted.
    Lvw->setContextMenuPolicy(Qt::CustomContextMenu);
    // The header emits sectionClicked, which drives the sorting, only for clickable sections.
    Lvw->header()->setSectionsClickable(true);
    Lvw->header()->setSortIndicatorShown(false);
    // Until the first fill, and for an empty register, the one column is unnamed rather than Qt's "1".
    Lvw->setHeaderLabels({ QString() });
    outer->addWidget(Lvw, 1);

    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *buttons = new QVBoxLayout(frame);
    // Creates a button, stores it through the reference in the member passed and appends it to the
    // column, so the order of the calls below is the order on screen.
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &tip) {
        b = new QPushButton(text, frame);
        b->setObjectName(QString::fromLatin1(name));
        if (!tip.isEmpty())
            b->setToolTip(tip);
        buttons->addWidget(b);
    };
    button(cmdNew, "cmdNew", QStringLiteral("新增 &N"), QStringLiteral("新增有线用户"));
    button(cmdAll, "cmdAll", QStringLiteral("刷新 &A"), QStringLiteral("列出所有已登记的有线用户"));
    button(cmdToLst, "cmdToLst", QStringLiteral("列表项 &L"), QStringLiteral("选择查看的每列资料"));
    button(cmdFind, "cmdFind", QStringLiteral("查询 &F"), QStringLiteral("自定义有线用户查询"));
    button(cmdPrint, "cmdPrint", QStringLiteral("打印 &P"), QStringLiteral("打印有线用户资料"));
    button(cmdPrintView, "cmdPrintView", QStringLiteral("预览 &V"), QStringLiteral("打印预览有线用户资料"));
    button(
        cmdToOut, "cmdToOut", QStringLiteral("输出 &O"), QStringLiteral("将列表内容输出到其它文件格式供其它程序编辑."));
    button(cmdNext, "cmdNext", QStringLiteral("下一页 N&"), QString());
    button(cmdPrvou, "cmdPrvou", QStringLiteral("上一页 &U"), QString());
    button(cmdListCount, "cmdListCount", QStringLiteral("列表数 &C"), QString());
    buttons->addStretch(1);
    // Both stay off until a fill shows that there are rows to page to.
    cmdNext->setEnabled(false);
    cmdPrvou->setEnabled(false);
    outer->addWidget(frame);

    connect(cmdNew, &QPushButton::clicked, this, &fUser::cmdNew_Click);
    connect(cmdAll, &QPushButton::clicked, this, &fUser::cmdAll_Click);
    connect(cmdToLst, &QPushButton::clicked, this, &fUser::cmdToLst_Click);
    connect(cmdFind, &QPushButton::clicked, this, &fUser::cmdFind_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &fUser::cmdPrint_Click);
    connect(cmdPrintView, &QPushButton::clicked, this, &fUser::cmdPrintView_Click);
    connect(cmdToOut, &QPushButton::clicked, this, &fUser::cmdToOut_Click);
    connect(cmdNext, &QPushButton::clicked, this, &fUser::cmdNext_Click);
    connect(cmdPrvou, &QPushButton::clicked, this, &fUser::cmdPrvou_Click);
    connect(cmdListCount, &QPushButton::clicked, this, &fUser::cmdListCount_Click);
    connect(Lvw->header(), &QHeaderView::sectionClicked, this, &fUser::Lvw_ColumnClick);
    connect(Lvw, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { Lvw_ItemClick(item); });
    // For a scroll area such as the tree Qt gives pos in viewport coordinates, so it is the
    // viewport that maps it to the screen. The menu entries are brought up to date before the menu
    // appears.
    connect(Lvw, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        SkipOnError([&] {
            modGlobe::SyncListMenus();
            modGlobe::ShowListMenu(Lvw->viewport()->mapToGlobal(pos));
        });
    });
    resize(694, 444);
}

void fUser::Form_Load()
{
    // A repeated call does nothing, which keeps iOpenForms raised once per window and the position
    // in rUser untouched.
    if (m_loaded)
        return;
    m_loaded = true;
    ++iOpenForms;
    sngPageSize = 100.0f;
    SkipOnError([&] { doFill(); });
    // The first row counts as the marked one from the start, though its font is not changed here.
    // On an empty list this is nullptr.
    SkipOnError([&] { pBoldItem = Lvw->topLevelItem(0); });
}

void fUser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Commands::onSubWindowActivated(this, [this] { Form_Activate(); });
    // Runs at once as well as through the callback, so the popup menu already has this list when
    // the window first appears.
    Form_Activate();
}

void fUser::Form_Activate()
{
    modGlobe::SetCurrentList(Lvw, kTitle);
}

bool fUser::doFill()
{
    try {
        rUser = dbData->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Dynaset);
        // With no rows the recordset stays open in rUser and m_columnsSet stays false, which is
        // how cmdAll_Click() knows that the columns still have to be set up.
        if (rUser->bof() && rUser->eof())
            return false;
        // Counted by the file, not by walking to the last row: the window reads the keys only as far as it pages.
        const qint64 rows = dbData->scalar(QStringLiteral("SELECT count(*) FROM 用户资料")).toLongLong();
        setWindowTitle(kTitle + QStringLiteral("  总数: ") + QString::number(rows));
        // Has to come before doListFill(), whose headers and cells follow these flags. Setting
        // m_columnsSet afterwards keeps a later refresh from resetting the flags again.
        ResetHideField(rUser->fieldCount());
        m_columnsSet = true;
        doListFill();
        setFocus();
        return true;
    } catch (...) {
        // A register that cannot be read is not an empty one: the operator is told why.
        modGlobe::ReportError();
        return false;
    }
}

void fUser::BuildHeaders()
{
    QStringList headers;
    QList<int> types;
    const int count = rUser ? rUser->fieldCount() : 0;
    // Field 0 is listed even when flagged hidden. DoFillContent() applies the same rule, and the
    // two must agree or cells land under the wrong headers.
    for (int i = 0; i < count; ++i)
        if (i == 0 || !IsFieldHidden(i)) {
            headers << rUser->fieldName(i);
            types << rUser->fieldType(i);
        }
    Lvw->clear();
    Lvw->setColumnCount(qMax(1, int(headers.size())));
    Lvw->setHeaderLabels(headers.isEmpty() ? QStringList{ QString() } : headers);
    // The index is the column, not the field: with field 2 hidden, column 2 carries the type of
    // field 3.
    for (int c = 0; c < types.size(); ++c)
        Lvw->headerItem()->setData(c, engine::FieldTypeRole, types[c]);
}

void fUser::doListFill()
{
    WaitCursor wait;
    // Each step is guarded by itself, so a failure in the headers or in the move is reported and
    // the page is still filled.
    reportOnError([&] { BuildHeaders(); });
    reportOnError([&] {
        if (rUser && !(rUser->bof() && rUser->eof()))
            rUser->moveFirst();
    });
    reportOnError([&] { nextPage(); });
}

int fUser::wholePageSize() const
{
    // nearbyint() in its default rounding mode turns 12.5 into 12 and 13.5 into 14. The fill loop
    // and the paging arithmetic both take the size from here, so they agree on it.
    return int(std::nearbyint(double(sngPageSize)));
}

void fUser::nextPage()
{
    Lvw->clear();
    DoFillContent();
    // Positions count from 0. With pages of 100, rUser stands at 100 after the first full page,
    // which is not above 100; after the second it stands at 200 and the button comes on.
    if (rUser && rUser->absolutePosition() > wholePageSize())
        cmdPrvou->setEnabled(true);
}

void fUser::DoFillContent()
{
    SkipOnError([&] { Lvw->clear(); });
    // Clearing the list destroyed its items, so the old pointer must not be kept.
    pBoldItem = nullptr;
    sngPageRows = 0;
    QProgressBar *bar = pProgressBar;
    SkipOnError([&] {
        if (bar)
            bar->show();
    });
    WaitCursor wait;
    // Progress per row: a maximum of 100 and a page of 50 give 2, so row 10 sets the bar to 20.
    // Without a bar, or with a page size of 0, the step is 0.
    SkipOnError([&] { sngStep = bar && sngPageSize != 0 ? float(bar->maximum()) / sngPageSize : 0.0f; });

    // The rows read from the file: a page that could not be read whole says why, not a short or empty page alone. A
    // subscriber another workstation deleted meanwhile is simply no longer listed.
    modGlobe::ReadRun reads;
    reads.skipQuietly(engine::ErrRecordDeleted);
    // Ends a page on both ways out of the loop. The wait cursor is given back and the rows are
    // sorted and fitted before reads.report(), so a message about failed reads comes over a
    // finished list.
    auto endOfPage = [&](bool reachedEnd) {
        SkipOnError([&] {
            if (bar)
                bar->hide();
        });
        wait.restore();
        cmdNext->setEnabled(!reachedEnd);
        if (!reachedEnd)
            SetStatusText(QStringLiteral("就绪"));
        applySort();
        SkipOnError([&] { ListLook::fitColumns(Lvw); });
        reads.report();
    };

    const int fields = rUser ? rUser->fieldCount() : 0;
    const int rows = wholePageSize();
    for (int i = 1; i <= rows; ++i) {
        // Preset to true, so a check that fails counts as the end and no row is read from an
        // uncertain position.
        bool atEnd = true;
        reads.step([&] { atEnd = !rUser || rUser->eof() || rUser->bof(); });
        if (!atEnd) {
            auto *item = new QTreeWidgetItem;
            reads.step([&] {
                item->setText(0, subscribers::CellText(rUser->fieldName(0), rUser->fieldType(0), rUser->value(0)));
                // Both values are read by field name, so the status mark does not depend on which
                // columns are hidden.
                const subscribers::EntryStatus s = subscribers::StatusOf(
                    rUser->value(QStringLiteral("计费状态")), rUser->value(QStringLiteral("当前余额")));
                item->setData(0, TagRole, s.tag);
                item->setData(0, LargeIconRole, s.largeIcon);
                item->setData(0, SmallIconRole, s.smallIcon);
                item->setIcon(0, subscribers::StatusIcon(s.smallIcon));
                if (!s.toolTip.isEmpty())
                    item->setToolTip(0, s.toolTip);
            });
            int column = 1;
            for (int f = 1; f < fields; ++f) {
                if (IsFieldHidden(f))
                    continue;
                // The column is taken before the read. A cell that fails stays blank and the later
                // ones still stand under their own headers.
                const int c = column++;
                reads.step([&] {
                    item->setText(c, subscribers::CellText(rUser->fieldName(f), rUser->fieldType(f), rUser->value(f)));
                });
            }
            // The tree takes ownership here. The row is added even if some of its cells could not
            // be read.
            Lvw->addTopLevelItem(item);
            SkipOnError([&] {
                if (bar)
                    bar->setValue(qMin(bar->maximum(), int(sngStep * float(i))));
            });
            reads.step([&] { rUser->moveNext(); });
        }
        sngPageRows += 1;
        bool eof = true;
        reads.step([&] { eof = !rUser || rUser->eof(); });
        if (eof) {
            // Steps back from the end onto the last row, so that rUser has a current row again.
            // The count is lowered with it to keep position minus sngPageRows at the start of the
            // page: 50 rows after a first page of 100 leave position 149 and count 49.
            reads.step([&] {
                if (rUser && rUser->recordCount() > 0)
                    rUser->movePrevious();
            });
            sngPageRows -= 1;
            endOfPage(true);
            return;
        }
    }
    endOfPage(false);
}

void fUser::applySort()
{
    // Sorts the entries of the page shown, not the table, so a sorted list still pages in the
    // order of rUser.
    SkipOnError([&] { m_sort.reapply(Lvw); });
}

void fUser::cmdNext_Click()
{
    reportOnError([&] { nextPage(); });
}

void fUser::cmdPrvou_Click()
{
    reportOnError([&] {
        if (!rUser)
            return;
        // Position minus rows read is the start of the page shown, and one page less is the start
        // of the one before. After the second full page of 100 that is 200 - 100 - 100 = 0; after
        // a last page of 50 it is 149 - 49 - 100 = 0.
        const int start = rUser->absolutePosition() - int(sngPageRows) - wholePageSize();
        // On the first full page the sum is 100 - 100 - 100 = -100. The list is left as it is and
        // the button goes off.
        if (start < 0) {
            cmdPrvou->setEnabled(false);
            return;
        }
        Lvw->clear();
        rUser->setAbsolutePosition(start);
        DoFillContent();
    });
}

void fUser::cmdListCount_Click()
{
    try {
        bool ok = false;
        const QString answer
            = Seams::InputBox(QStringLiteral("请输入列表数目:"), QString(), QString::number(double(sngPageSize)), &ok);
        if (!ok)
            return;
        const double n = subscribers::LeadingNumber(answer).toDouble();
        // 5000 itself is accepted. An answer of 1 or less falls through both tests and changes
        // nothing.
        if (n > 5000) {
            Seams::MsgBox(QStringLiteral("数值太大"), Seams::OkOnly, Seams::Exclamation);
            return;
        }
        if (n > 1) {
            sngPageSize = float(n);
            if (rUser && rUser->hasMoreRowsThan(0))
                rUser->setAbsolutePosition(0);
            doListFill();
        }
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fUser::cmdAll_Click()
{
    bool tooMany = false;
    // Asks the recordset already held, before it is reopened, because the whole table is about to
    // be listed as one page.
    reportOnError([&] { tooMany = rUser && rUser->hasMoreRowsThan(5000); });
    if (tooMany) {
        Seams::MsgBox(QStringLiteral("列表内容太多"), Seams::OkOnly, Seams::Exclamation);
        return;
    }
    // Opening anew brings in rows added since. If it fails, rUser keeps the recordset it had.
    reportOnError([&] { rUser = dbData->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Dynaset); });
    bool empty = true;
    reportOnError([&] { empty = !rUser || (rUser->bof() && rUser->eof()); });
    if (empty) {
        // Nothing to page through; the page size stays for the next listing.
        Lvw->clear();
        pBoldItem = nullptr;
        cmdNext->setEnabled(false);
        cmdPrvou->setEnabled(false);
        return;
    }
    // A window opened on an empty register has no columns yet: the first rows it lists set them up.
    if (!m_columnsSet)
        reportOnError([&] {
            ResetHideField(rUser->fieldCount());
            m_columnsSet = true;
        });
    reportOnError([&] { BuildHeaders(); });
    // The keys are read only as far as the window has paged, so the last row is visited before
    // recordCount() is taken. The count becomes the page size, 37 rows giving one page of 37, and
    // stays so for later paging.
    reportOnError([&] { rUser->moveLast(); });
    reportOnError([&] { sngPageSize = float(rUser->recordCount()); });
    reportOnError([&] { rUser->moveFirst(); });
    reportOnError([&] { nextPage(); });
}

void fUser::cmdToLst_Click()
{
    // OpenColumnChooser() takes no argument, so the mode has to be set before the call.
    sListMode = QStringLiteral("User");
    ListWindow::OpenColumnChooser();
}

void fUser::cmdNew_Click()
{
    reportOnError([&] { Commands::run(QStringLiteral("fNewUser")); });
}

void fUser::cmdFind_Click()
{
    reportOnError([&] { Commands::run(QStringLiteral("fFindUser")); });
}

void fUser::cmdPrint_Click()
{
    ListOutput::PrintList(false, Lvw, kTitle);
}

void fUser::cmdPrintView_Click()
{
    ListOutput::PrintList(true, Lvw, kTitle);
}

void fUser::cmdToOut_Click()
{
    ListOutput::ExportList(Lvw, kTitle);
}

void fUser::Lvw_ColumnClick(int column)
{
    SkipOnError([&] {
        // The click is recorded in m_sort first; applySort() then uses it, and so does each later
        // page fill.
        m_sort.click(column);
        applySort();
    });
}

void fUser::Lvw_ItemClick(QTreeWidgetItem *item)
{
    const auto setBold = [this](QTreeWidgetItem *row, bool bold) {
        QFont f = row->font(0);
        f.setBold(bold);
        for (int c = 0; c < Lvw->columnCount(); ++c)
            row->setFont(c, f);
    };
    SkipOnError([&] {
        // The row marked before may have gone with an earlier page. Looking it up compares
        // pointers without touching the item, so its font is changed only while it is still in the
        // list.
        if (pBoldItem && Lvw->indexOfTopLevelItem(pBoldItem) >= 0)
            setBold(pBoldItem, false);
        pBoldItem = item;
        if (item)
            setBold(item, true);
    });
}

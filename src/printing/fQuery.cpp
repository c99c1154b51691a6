/*
 * Lists the business tables and stored queries of the open data file and lets the operator show,
 * delete, print or create them. Entries carry a kind tag and their full name as item data, and the
 * engine is asked by that name, not by the shown text. A new query passes through cmdNew_Click,
 * the builder's FindUnload signal, P_FindUnload, the column chooser and doBuildQurey, in this
 * order. These steps share m_source, R and sCondition as well as the global sListMode, so each
 * needs what the one before it has set.
 */
#include "fQuery.h"

#include "modPrintOut.h"

#include "core/Seams.h"
#include "core/modGlobe.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListMenus.h"
#include "desktop/ListWindow.h"
#include "desktop/fMain.h"
#include "desktop/modGlobeForms.h"
#include "report/AbstractQueryBuilder.h"
#include "report/ReportComponents.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, so instance() and Open() can't
// meet a stale address.
QPointer<fQuery> fQuery::s_instance;

namespace {

enum Roles { TagRole = Qt::UserRole, NameRole };

const QString kListTitle = QStringLiteral("查询资料");

// Entry pictures: 3 for a table, 2 for a query.
QIcon entryIcon(const QWidget *w, const QString &tag)
{
    return w->style()->standardIcon(
        tag == QStringLiteral("T") ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileDialogContentsView);
}

} // namespace

// Builds the controls only. The data is read later by Form_Load, which can report a failure to
// Open() through its return value.
fQuery::fQuery(QWidget *parent) : QWidget(parent)
{
    s_instance = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("查询报表"));

    Lvw = new QTreeWidget(this);
    Lvw->setObjectName(QStringLiteral("Lvw"));
    Lvw->setColumnCount(1);
    // Not shown on screen, but a printed or exported list is headed by it.
    Lvw->setHeaderLabels({ QStringLiteral("数据报表") });
    Lvw->setHeaderHidden(true);
    Lvw->setRootIsDecorated(false);
    Lvw->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Mouse presses in an item view arrive at its viewport, so the filter sits there and not on
    // the list itself.
    Lvw->viewport()->installEventFilter(this);

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdRun = button(QStringLiteral("查看 &V"), "cmdRun");
    cmdNew = button(QStringLiteral("创建 &N"), "cmdNew");
    cmdNewTable = button(QStringLiteral("新建 &T"), "cmdNewTable");
    cmdNewTable->setEnabled(false);
    cmdDel = button(QStringLiteral("删除 &D"), "cmdDel");
    // Stays off until Lvw_ItemClick sees a click on a stored query.
    cmdDel->setEnabled(false);
    cmdPrint = button(QStringLiteral("打印 &P"), "cmdPrint");
    cmdPV = button(QStringLiteral("预览 &V"), "cmdPV");
    cmdClose = button(QStringLiteral("关闭 &C"), "cmdClose");

    // The frame of buttons stands right of the list over the full height.
    auto *frame = new QVBoxLayout;
    for (QPushButton *b : { cmdRun, cmdNew, cmdNewTable, cmdDel, cmdPrint, cmdPV, cmdClose })
        frame->addWidget(b);
    frame->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Lvw, 1);
    layout->addLayout(frame);

    connect(Lvw, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { Lvw_ItemClick(item); });
    connect(Lvw, &QTreeWidget::itemDoubleClicked, this, [this] { cmdRun_Click(); });
    connect(cmdRun, &QPushButton::clicked, this, &fQuery::cmdRun_Click);
    connect(cmdNew, &QPushButton::clicked, this, &fQuery::cmdNew_Click);
    connect(cmdDel, &QPushButton::clicked, this, &fQuery::cmdDel_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &fQuery::cmdPrint_Click);
    connect(cmdPV, &QPushButton::clicked, this, &fQuery::cmdPV_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] { Commands::closeChild(this); });
}

fQuery::~fQuery()
{
    // Gives back the count taken in Form_Load. That count is taken before the data is read, so a
    // window whose load failed is balanced here too.
    if (m_counted)
        --iOpenForms;
    // Another window may have made its own list current meanwhile, so the shared pointer is
    // cleared only while it still names this list.
    if (pCurList == Lvw)
        pCurList = nullptr;
    // The builder must not call back into a window that is gone.
    if (P)
        P->disconnect(this);
}

fQuery *fQuery::instance()
{
    return s_instance.data();
}

// A window that is already open is shown again without rereading the data file. A new one is
// loaded before it is shown, and a failed load deletes it at once, so no empty window appears.
fQuery *fQuery::Open()
{
    fQuery *w = s_instance.data();
    if (!w) {
        w = new fQuery;
        if (!w->Form_Load()) {
            delete w;
            return nullptr;
        }
    }
    Commands::showChild(w);
    return w;
}

// A null item gives an empty tag, which equals none of the kinds, so callers needn't test the item
// first.
QString fQuery::entryTag(const QTreeWidgetItem *item)
{
    return item ? item->data(0, TagRole).toString() : QString();
}

QString fQuery::entryName(const QTreeWidgetItem *item)
{
    return item ? item->data(0, NameRole).toString() : QString();
}

QTreeWidgetItem *fQuery::addEntry(const QString &name, const QString &tag)
{
    auto *item = new QTreeWidgetItem(Lvw);
    // A long name shows its first 40 characters; the entry keeps the whole name to find its query by.
    item->setText(0, name.left(40));
    item->setData(0, TagRole, tag);
    item->setData(0, NameRole, name);
    item->setIcon(0, entryIcon(this, tag));
    return item;
}

bool fQuery::Form_Load()
{
    // Form_Load may run again to refresh the list; the flag keeps the window counted once.
    if (!m_counted) {
        ++iOpenForms;
        m_counted = true;
    }
    try {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        Lvw->clear();
        // Tables named with a Latin letter are the engine's and the program's own; the business tables have
        // Chinese names.
        for (const QString &table : dbData->tableNames())
            if (!table.isEmpty() && !modGlobe::IsLetter(table))
                addEntry(table, QStringLiteral("T"));
        for (const QString &query : dbData->queryNames())
            addEntry(query, QStringLiteral("Q"));
        return true;
    } catch (...) {
        modGlobe::ReportError();
        return false;
    }
}

void fQuery::Form_Activate()
{
    modGlobe::SetCurrentList(Lvw, kListTitle);
}

void fQuery::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Commands::onSubWindowActivated(this, [this] { Form_Activate(); });
    Form_Activate();
}

void fQuery::changeEvent(QEvent *event)
{
    // The base class comes first. ActivationChange is also sent when activation is lost, hence the
    // test for being active, and a window inside an MDI frame is left to the callback set in
    // showEvent.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !qobject_cast<QMdiSubWindow *>(parentWidget()))
        Form_Activate();
}

// A right press makes this list the current one before the menus are synchronised and shown, since
// they serve whichever list is current. The base class returns false, so the list still handles
// the press itself.
bool fQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Lvw->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            // An exception must not travel through Qt's event delivery, so it ends here.
            try {
                Form_Activate();
                modGlobe::SyncListMenus();
                modGlobe::ShowListMenu(me->globalPosition().toPoint());
            } catch (...) {
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fQuery::Lvw_ItemClick(QTreeWidgetItem *item)
{
    cmdDel->setEnabled(entryTag(item) == QStringLiteral("Q"));
}

// Opens the current entry in the general list window: a table as a snapshot, a query as a dynaset.
// Any other tag ends quietly, while a missing entry or data file raises an error that is reported
// below.
void fQuery::cmdRun_Click()
{
    try {
        QTreeWidgetItem *item = Lvw->currentItem();
        if (!item || !dbData)
            engine::raise(engine::ErrObjectInvalid);
        const QString tag = entryTag(item);
        RecordsetPtr rs;
        if (tag == QStringLiteral("T"))
            rs = dbData->openRecordset(engine::SourceKind::Name, entryName(item), engine::RecordsetType::Snapshot);
        else if (tag == QStringLiteral("Q")) {
            // The list may be older than the data file's contents. A query that has gone since is
            // reported under its name before an open is tried.
            if (!dbData->queryNames().contains(entryName(item), Qt::CaseInsensitive))
                engine::raise(engine::ErrItemNotFound, entryName(item));
            rs = dbData->openRecordset(engine::SourceKind::Name, entryName(item), engine::RecordsetType::Dynaset);
        } else
            return;
        // The hide flags go by column position, so they are reset for this recordset's field count
        // before the list is filled; flags of the list shown earlier would hit unrelated columns.
        ResetHideField(rs->fieldCount());
        AbstractListWindow *w = ListWindow::Load();
        if (!w)
            return;
        w->showAndFocus();
        w->setStitle(item->text(0));
        w->doFill(true, rs);
        w->showAndFocus();
    } catch (...) {
        modGlobe::ReportError();
    }
}

// Returns false alike for a refusal, a missing data file and an engine error, and leaves the entry
// itself to the caller. The question shows the shortened text, the deletion uses the full name.
bool fQuery::doDel(QTreeWidgetItem *Item)
{
    if (Seams::MsgBox(
            QStringLiteral("真的删除查询 '") + Item->text(0) + QStringLiteral("'"), Seams::YesNo, Seams::Exclamation)
        != Seams::Yes)
        return false;
    try {
        if (!dbData)
            return false;
        dbData->deleteQueryDef(entryName(Item));
        return true;
    } catch (...) {
        return false;
    }
}

void fQuery::cmdDel_Click()
{
    // From the bottom up, so that removing an entry moves none of those still to come.
    for (int i = Lvw->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *item = Lvw->topLevelItem(i);
        if (!item->isSelected() || entryTag(item) != QStringLiteral("Q"))
            continue;
        if (doDel(item)) {
            item->setData(0, TagRole, QStringLiteral("D"));
            // The entry is freed next, so the pointer to the newest one must not outlast it.
            if (pLastItem == item)
                pLastItem = nullptr;
            delete item;
        }
    }
    // Whatever was deleted or refused, the button needs a new click on a query to come on again.
    cmdDel->setEnabled(false);
}

void fQuery::cmdPrint_Click()
{
    modPrintOut::PrintList(false, Lvw, QStringLiteral("数据报表一览"));
}

void fQuery::cmdPV_Click()
{
    modPrintOut::PrintList(true, Lvw, QStringLiteral("数据报表一览"));
}

void fQuery::cmdNew_Click()
{
    try {
        // The old builder is cut off before it is replaced, because a signal sent while it is
        // being destroyed would start P_FindUnload for a query nobody is making.
        if (P)
            P->disconnect(this);
        P = report::createQueryBuilder();
        if (!P)
            return;
        // Connected before the builder opens, so that no signal from it is missed.
        connect(P.get(), &report::AbstractQueryBuilder::FindUnload, this, &fQuery::P_FindUnload);
        P->OpenBuilder(dbData, fMain::instance());
        if (QWidget *w = P->BuilderWindow())
            w->setWindowTitle(QStringLiteral("创建查询报表"));
    } catch (...) {
    }
}

// Takes over the builder's source and condition and passes them on to the column chooser. An empty
// condition text ends the process without a query.
void fQuery::P_FindUnload(const QString &sAllSQL, const QString &sQureySql, bool *Cancel)
{
    Q_UNUSED(sAllSQL)
    Q_UNUSED(Cancel)
    if (sQureySql.isEmpty() || !P || !dbData)
        return;
    try {
        m_source = P->CboView();
        R = dbData->openRecordset(engine::SourceKind::Name, m_source, engine::RecordsetType::Dynaset);
        ResetHideField(R->fieldCount());
        // The chooser looks up its target by this mode both when it loads and when the choice is
        // applied, so mode, recordset and target must all be in place before it opens.
        sListMode = QStringLiteral("IsQuery");
        sCondition = sQureySql;
        // The callbacks are handed to the list window's code and may outlive this window. Through
        // the guarded pointer they then yield an empty recordset or do nothing.
        QPointer<fQuery> self(this);
        ListWindow::ColumnChooserTarget target;
        target.recordset = [self] { return self ? self->R : RecordsetPtr(); };
        target.doBuildQurey = [self](const QString &sToOut) {
            if (self)
                self->doBuildQurey(sToOut);
        };
        ListWindow::SetColumnChooserTarget(QStringLiteral("IsQuery"), target);
        // Modal: the query is saved before the builder's window goes.
        ListWindow::OpenColumnChooser();
    } catch (...) {
    }
}

// Joins the chooser's text, the source and the condition. With "SELECT 名称, 单价" the stored text is
// that, then " FROM ", the quoted m_source and sCondition exactly as the builder delivered it,
// with nothing put between.
void fQuery::doBuildQurey(const QString &sToOut)
{
    try {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        bool ok = false;
        const QString name = Seams::InputBox(
            QStringLiteral("输入查询的名字:"), QStringLiteral("查询来自于") + m_source, QString(), &ok);
        // Without a name nothing is stored.
        if (name.isEmpty())
            return;
        // The source is a name from the data file: it enters the text quoted.
        dbData->createQueryDef(
            name, sToOut + QStringLiteral(" FROM ") + engine::quoteIdentifier(m_source) + sCondition);
        // An exception from createQueryDef skips this line, so an entry is added only for a query
        // that was stored.
        pLastItem = addEntry(name, QStringLiteral("Q"));
    } catch (...) {
        modGlobe::ReportError();
    }
}

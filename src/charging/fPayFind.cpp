/*
 * Lists candidate subscribers in a modal dialog and keeps two results in step: the position of the
 * borrowed recordset rUser and the chosen key in sName. The caller sets rUser and fills the list
 * through AddEntry before showing the dialog. Showing it picks the first row, and each later click
 * or change of current row goes through EntryClicked, which looks the key up again. Accepting
 * leaves the last pick in sName, while cancelling empties it.
 */
#include "fPayFind.h"

#include "PayLookup.h"

#include "core/Seams.h"
#include "core/modGlobe.h"
#include "desktop/Commands.h"
#include "desktop/LongValues.h"
#include "desktop/SeamDialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

// The QPointer turns null when the dialog is deleted, by Unload or by its owner, so the next
// instance() call builds a fresh, empty one.
QPointer<fPayFind> fPayFind::s_instance;

fPayFind::fPayFind(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("查找到的用户"));
    QFont f(QStringList {
        QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC") });
    f.setPointSizeF(10.5);
    setFont(f);
    setModal(true);

    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("  请选中您要选择的用户后按确定."), this));
    Lst = new QTreeWidget(this);
    Lst->setRootIsDecorated(false);
    Lst->setColumnCount(3);
    Lst->setHeaderLabels({ QStringLiteral("名 称"), QStringLiteral("编 号"), QStringLiteral("地  址") });
    Lst->setSelectionMode(QAbstractItemView::SingleSelection);
    Lst->header()->setStretchLastSection(true);
    // A name or an address as long as its field is cut by its column; resting the pointer on it shows it whole.
    LongValues::showWholeCells(Lst);
    root->addWidget(Lst);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    resize(480, 320);

    connect(ok, &QPushButton::clicked, this, [this] {
        hide();
        setResult(QDialog::Accepted);
        done(QDialog::Accepted);
    });
    connect(cancel, &QPushButton::clicked, this, &fPayFind::reject);
    // Both signals are needed: arrow keys only change the current row, and a click on the row that
    // is already current only emits itemClicked.
    connect(Lst, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { EntryClicked(item); });
    connect(Lst, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        if (item)
            EntryClicked(item);
    });
    connect(Lst, &QTreeWidget::itemDoubleClicked, this, [ok](QTreeWidgetItem *, int) { ok->click(); });
    sName.clear();
}

fPayFind::~fPayFind() = default;

fPayFind *fPayFind::instance()
{
    if (!s_instance) {
        QWidget *owner = Commands::mdiArea() ? Commands::mdiArea()->window() : Seams::parentWidget();
        s_instance = new fPayFind(owner);
    }
    return s_instance.data();
}

void fPayFind::Unload()
{
    delete s_instance.data();
}

bool fPayFind::AddEntry(const QString &name, const QString &number, const QString &address)
{
    auto *item = new QTreeWidgetItem(Lst, { name, number, address });
    // EntryClicked reads its lookup key from this tooltip, so it must stay the bare number.
    item->setToolTip(0, number);
    item->setData(0, Qt::UserRole, address);
    // The count is taken after the insert: with a limit of 100, the 99th entry returns true, while
    // the 100th is listed and still returns false.
    if (Lst->topLevelItemCount() >= MaxEntries) {
        Seams::MsgBox(QStringLiteral("查找到的用户数量太多！已列出一部分！"), Seams::OkOnly, Seams::Exclamation);
        return false;
    }
    return true;
}

void fPayFind::SelectFirst()
{
    if (Lst->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *first = Lst->topLevelItem(0);
    // Without the blocker, setCurrentItem would run EntryClicked here; the first pick is left to
    // showEvent.
    const QSignalBlocker block(Lst);
    Lst->setCurrentItem(first);
    first->setSelected(true);
}

void fPayFind::EntryClicked(QTreeWidgetItem *item)
{
    if (!item || !rUser)
        return;
    const QString key = item->toolTip(0);
    try {
        // This lookup also moves rUser, which showInPayment relies on below.
        if (!PayLookup::FindExact(*dbData, *rUser, key)) {
            sName.clear();
            return;
        }
    } catch (const engine::EngineError &e) {
        // Nothing is chosen from a list that could not be read; the cashier is told why.
        sName.clear();
        modGlobe::ReportError(e);
        return;
    }
    QTreeWidgetItem *selected = Lst->currentItem() ? Lst->currentItem() : item;
    sName = selected->toolTip(0);
    if (!bTagPaiGong && showInPayment)
        showInPayment();
}

void fPayFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Drops any earlier pick, so an empty list leaves sName empty.
    sName.clear();
    Lst->setFocus();
    if (Lst->topLevelItemCount() > 0)
        EntryClicked(Lst->topLevelItem(0));
}

void fPayFind::reject()
{
    // Cleared before the base call ends the modal loop, so the caller finds no key; rUser stays on
    // the last row picked.
    sName.clear();
    QDialog::reject();
}

/*
 * Lets the operator tick the fields of a recordset and applies the choice according to sListMode.
 * In mode "fPView" it works with the loaded list window, in "User" and "IsQuery" with the target
 * registered under that name. Ticks start from the shared bHideField flags and are written back to
 * them before the list is refilled or the query text is handed over. The constructor already loads
 * the fields, so mode and target must be set before Open() is called.
 */
#include "fToList.h"

#include "core/Seams.h"
#include "core/SkipOnError.h"
#include "desktop/ListWindow.h"
#include "desktop/SeamDialogs.h"
#include "desktop/modGlobeForms.h"
#include "engine/Recordset.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using modGlobe::SkipOnError;

// A field name that is not a plain word goes into the saved query quoted, so that no name can change the query.
QString selectName(const QString &name)
{
    // Letters of any script count as plain: "单价" and "F_1" pass unchanged, while "1月" (leading
    // digit) and "单价(元)" (brackets) are quoted.
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    return plain.match(name).hasMatch() ? name : engine::quoteIdentifier(name);
}

} // namespace

fToList::fToList(QWidget *owner) : QDialog(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fToList"));
    setWindowTitle(QStringLiteral("输出列表项"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Lst = new QListWidget(this);
    Lst->setObjectName(QStringLiteral("Lst"));
    auto button = [this](QPushButton *&b, const char *name, const QString &text, const QString &tip = QString()) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise a focused button would take over the Enter key from CmdList, the default set
        // below.
        b->setAutoDefault(false);
        if (!tip.isEmpty())
            b->setToolTip(tip);
    };
    button(CmdList, "CmdList", QStringLiteral("输出 &T"), QStringLiteral("输出已选项到列表"));
    button(CmdOk, "CmdOk", QStringLiteral("确定 &O"), QStringLiteral("输出已选项到列表并关闭窗口"));
    button(cmdClear, "cmdClear", QStringLiteral("重选 &R"));
    button(cmdAllSel, "cmdAllSel", QStringLiteral("全选 &A"));
    button(CmdCanCel, "CmdCanCel", QStringLiteral("关闭 &C"));
    CmdList->setDefault(true);

    auto *root = new QHBoxLayout(this);
    root->addWidget(Lst, 1);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : { CmdList, CmdOk, cmdClear, cmdAllSel, CmdCanCel })
        side->addWidget(b);
    side->addStretch();
    root->addLayout(side);
    resize(360, 320);

    connect(CmdList, &QPushButton::clicked, this, &fToList::CmdList_Click);
    connect(CmdOk, &QPushButton::clicked, this, &fToList::CmdOk_Click);
    connect(cmdClear, &QPushButton::clicked, this, &fToList::cmdClear_Click);
    connect(cmdAllSel, &QPushButton::clicked, this, &fToList::cmdAllSel_Click);
    connect(CmdCanCel, &QPushButton::clicked, this, &fToList::CmdCanCel_Click);

    // Comes last because it fills Lst and may disable CmdList, which must both exist by then.
    Form_Load();
}

void fToList::Form_Load()
{
    SkipOnError([&] { Lst->clear(); });
    SkipOnError([&] {
        if (sListMode == QStringLiteral("fPView")) {
            if (AbstractListWindow *w = ListWindow::Loaded())
                m_source = w->recordset();
        } else if (sListMode == QStringLiteral("User") || sListMode == QStringLiteral("IsQuery")) {
            const ListWindow::ColumnChooserTarget t = ListWindow::ColumnChooserTargetFor(sListMode);
            if (t.recordset)
                m_source = t.recordset();
        } else {
            // Leaves only the lambda: in an unknown mode the dialog opens with an empty list.
            return;
        }
        if (m_source)
            DoAddFieldName(m_source.get());
        // In this mode each output stores a query, so only CmdOk, which also closes the dialog, is
        // offered. It calls CmdList_Click directly and is not held up by the disabled button.
        if (sListMode == QStringLiteral("IsQuery"))
            CmdList->setEnabled(false);
    });
}

bool fToList::DoAddFieldName(engine::Recordset *R)
{
    try {
        const int count = R->fieldCount();
        // Keeps the flags only when there is at least one more than there are fields. For 5
        // fields, 6 flags are kept, but 5 give 4 < 5 and are reset.
        if (bHideField.size() - 1 < count)
            ResetHideField(count);
        for (int i = 0; i < count; ++i) {
            auto *entry = new QListWidgetItem(R->fieldName(i), Lst);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(bHideField[i] ? Qt::Unchecked : Qt::Checked);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Changes the ticks alone; the shared flags follow when CmdList_Click runs.
void fToList::DoSel(bool bSel)
{
    for (int i = 0; i < Lst->count(); ++i)
        SkipOnError([&] { Lst->item(i)->setCheckState(bSel ? Qt::Checked : Qt::Unchecked); });
}

// Each ticked field adds a blank, its name and a comma, and the last comma is cut: "SELECT 名称,
// 单价," becomes "SELECT 名称, 单价". With no ticks the bare word "SELECT" remains, which CmdList_Click
// prevents by asking for two fields.
QString fToList::SelectText() const
{
    QString s = QStringLiteral("SELECT");
    for (int i = 0; i < Lst->count(); ++i)
        if (Lst->item(i)->checkState() == Qt::Checked)
            s += QLatin1Char(' ') + selectName(Lst->item(i)->text()) + QLatin1Char(',');
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return s;
}

void fToList::CmdList_Click()
{
    // The ticks go to the flags by position, as far as the flags reach.
    for (int i = 0; i < Lst->count(); ++i)
        if (i < bHideField.size())
            bHideField[i] = Lst->item(i)->checkState() != Qt::Checked;

    // Runs after the flags are set, so that a refill can go by the new choice. A flag is the
    // reverse of its tick: ticked means not hidden.
    SkipOnError([&] {
        if (sListMode == QStringLiteral("fPView")) {
            if (AbstractListWindow *w = ListWindow::Loaded())
                w->doListFill();
        } else if (sListMode == QStringLiteral("User")) {
            const ListWindow::ColumnChooserTarget t = ListWindow::ColumnChooserTargetFor(sListMode);
            if (t.doListFill)
                t.doListFill();
        } else if (sListMode == QStringLiteral("IsQuery")) {
            int ticked = 0;
            for (int i = 0; i < Lst->count(); ++i)
                if (Lst->item(i)->checkState() == Qt::Checked)
                    ++ticked;
            if (ticked < 2) {
                Seams::MsgBox(QStringLiteral("输出内容不能少于2项,不能创建查询!"), Seams::OkOnly, Seams::Exclamation);
                return;
            }
            const ListWindow::ColumnChooserTarget t = ListWindow::ColumnChooserTargetFor(sListMode);
            if (t.doBuildQurey)
                t.doBuildQurey(SelectText());
        }
    });
}

void fToList::CmdOk_Click()
{
    CmdList_Click();
    close();
}

// In mode "fPView" the dialog is modeless, so the choice can be applied repeatedly beside the
// list. The other modes block until it closes, which P_FindUnload relies on to have the query
// saved before it returns.
fToList *fToList::Open()
{
    auto *dlg = new fToList(Seams::parentWidget());
    modGlobe::CentreOverOwner(dlg);
    if (sListMode == QStringLiteral("fPView")) {
        dlg->setModal(false);
        dlg->show();
        return dlg;
    }
    dlg->exec();
    // The dialog deletes itself on closing, so after exec() there is no valid pointer to hand out.
    return nullptr;
}

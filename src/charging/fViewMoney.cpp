#include "fViewMoney.h"

#include "core/EraseQuestion.h"
#include "core/Globals.h"
#include "desktop/Help.h"
#include "desktop/ListWindow.h"
#include "core/Seams.h"
#include "desktop/fMain.h"
#include "core/modGlobe.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<fViewMoney> fViewMoney::s_instance;

namespace {

enum Roles { FromRole = Qt::UserRole, ToRole, KeyRole };

} // namespace

fViewMoney::fViewMoney(QWidget *owner) : QDialog(owner)
{
    s_instance = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("账务辅助"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto *label = new QLabel(QStringLiteral("金额统计："), this);
    trvMoeny = new QTreeWidget(this);
    trvMoeny->setObjectName(QStringLiteral("trvMoeny"));
    trvMoeny->setHeaderHidden(true);
    trvMoeny->setColumnCount(1);

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdOk = button(QStringLiteral("确定 &O"), "cmdOk");
    cmdOk->setDefault(true);
    cmdView = button(QStringLiteral("查看 &V"), "cmdView");
    cmdView->setEnabled(false);
    cmdExpand = button(QStringLiteral("展开 &E"), "cmdExpand");
    cmdDelete = button(QStringLiteral("删除 &D"), "cmdDelete");
    cmdDelete->setEnabled(false);
    cmdClose = button(QStringLiteral("关闭 &C"), "cmdClose");
    cmdHelp = button(QStringLiteral("帮助 &H"), "cmdHelp");
    cmdDelAll = button(QStringLiteral("删除所有 &A"), "cmdDelAll");

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : { cmdOk, cmdView, cmdExpand, cmdDelete, cmdClose, cmdHelp, cmdDelAll })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(trvMoeny, 1, 0);
    layout->addLayout(buttons, 1, 1);
    resize(360, 300);

    connect(trvMoeny, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { trvMoeny_NodeClick(node); });
    connect(cmdOk, &QPushButton::clicked, this, &fViewMoney::cmdOk_Click);
    connect(cmdView, &QPushButton::clicked, this, &fViewMoney::cmdView_Click);
    connect(cmdExpand, &QPushButton::clicked, this, &fViewMoney::cmdExpand_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &fViewMoney::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdHelp, &QPushButton::clicked, this, &fViewMoney::cmdHelp_Click);
    connect(cmdDelAll, &QPushButton::clicked, this, &fViewMoney::cmdDelAll_Click);
}

fViewMoney *fViewMoney::instance()
{
    return s_instance.data();
}

fViewMoney *fViewMoney::Open()
{
    fViewMoney *w = s_instance.data();
    if (!w) {
        w = new fViewMoney(fMain::instance());
        if (!w->Form_Load()) {
            delete w;
            return nullptr;
        }
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool fViewMoney::Form_Load()
{
    trvMoeny->clear();
    m_current = nullptr;
    try {
        const QList<ChargeRecords::Entry> entries = ChargeRecords::MonthEntries(Seams::today());
        QTreeWidgetItem *root = nullptr;
        for (const ChargeRecords::Entry &e : entries) {
            auto *node = root ? new QTreeWidgetItem(root) : new QTreeWidgetItem(trvMoeny);
            node->setText(0, e.text);
            node->setData(0, FromRole, e.from);
            node->setData(0, ToRole, e.to);
            node->setData(0, KeyRole, e.key);
            node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            if (!root)
                root = node;
        }
        m_current = root;
        return true;
    } catch (...) {
        modGlobe::ReportError();
        return false;
    }
}

ChargeRecords::Filter fViewMoney::filterOf(const QTreeWidgetItem *node) const
{
    ChargeRecords::Entry e;
    e.from = node->data(0, FromRole).toDate();
    e.to = node->data(0, ToRole).toDate();
    return ChargeRecords::FilterOf(e);
}

void fViewMoney::trvMoeny_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_current = node;
    trvMoeny->setCurrentItem(node);
    cmdDelete->setEnabled(true);
    cmdView->setEnabled(true);
}

void fViewMoney::cmdView_Click()
{
    if (!m_current)
        return;
    const ChargeRecords::Filter f = filterOf(m_current);
    ModSql::ShowRecords(ChargeRecords::SelectSql(f), m_current->text(0), f.params);
}

void fViewMoney::cmdOk_Click()
{
    cmdView_Click();
    close();
}

void fViewMoney::cmdExpand_Click()
{
    trvMoeny->expandAll();
}

void fViewMoney::cmdDelete_Click()
{
    if (!m_current)
        return;
    const QString text = m_current->text(0);
    try {
        if (Seams::MsgBox(QStringLiteral("删除") + text + QStringLiteral("的收费记录吗?"), Seams::YesNo,
                Seams::Question, QString(), 2)
            != Seams::Yes)
            return;
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        const int count = ChargeRecords::DeleteRows(*dbData, filterOf(m_current));
        Seams::MsgBox(QStringLiteral("共有%1条记录被删除!").arg(count), Seams::OkOnly, Seams::Information);
        // The month entry takes its days with it.
        delete m_current;
        m_current = nullptr;
    } catch (...) {
        modGlobe::ReportError();
        return;
    }
    if (trvMoeny->topLevelItemCount() > 0) {
        m_current = trvMoeny->topLevelItem(0);
        trvMoeny->setCurrentItem(m_current);
    }
    cmdDelete->setEnabled(false);
    cmdView->setEnabled(false);
}

void fViewMoney::cmdDelAll_Click()
{
    if (sOperator != QStringLiteral("管理员")) {
        Seams::beep();
        Seams::MsgBox(QStringLiteral("必须由系统管理员删除所有收费记录的权限!"), Seams::OkOnly, Seams::Critical);
        return;
    }
    try {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        if (!ConfirmEraseAll(*dbData, QStringLiteral("收费资料"), QStringLiteral("收费记录")))
            return;
        ChargeRecords::DeleteAll(*dbData);
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fViewMoney::cmdHelp_Click()
{
    Help::showContext(this, Help::OptionsAndCharges);
}

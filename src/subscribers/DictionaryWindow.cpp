#include "DictionaryWindow.h"

#include "InputCheck.h"
#include "KeyText.h"
#include "desktop/Commands.h"
#include "core/Seams.h"
#include "core/SkipOnError.h"
#include "core/modGlobe.h"
#include "desktop/modGlobeForms.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

DictionaryWindow::DictionaryWindow(const Kind &kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind.caption);
    // A fixed window has neither minimise nor maximise button; a sizable one can be minimised.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (kind.sizable)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);

    Lst = new QListWidget(this);
    Lst->setObjectName(QStringLiteral("Lst"));
    cmdAdd = new QPushButton(QStringLiteral("增加 &A"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setDefault(true);
    cmdDelete = new QPushButton(QStringLiteral("删除 &D"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("关闭 &C"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Lst, 1);
    layout->addLayout(buttons);

    connect(Lst, &QListWidget::itemSelectionChanged, this, &DictionaryWindow::Lst_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &DictionaryWindow::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &DictionaryWindow::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] { Commands::closeChild(this); });
}

DictionaryWindow::~DictionaryWindow()
{
    if (m_counted)
        --iOpenForms;
}

bool DictionaryWindow::Form_Load()
{
    if (!m_counted) {
        ++iOpenForms;
        m_counted = true;
    }
    // 4650 x 4110 twips.
    resize(310, 274);
    if (!m_kind.sizable)
        setFixedSize(size());
    try {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        m_rs = dbData->openRecordset(m_kind.table, engine::RecordsetType::Dynaset);
        modGlobe::FillListFromRs(m_rs.get(), Lst, m_kind.field);
        return true;
    } catch (...) {
        modGlobe::ReportError();
        return false;
    }
}

void DictionaryWindow::Lst_Click()
{
    cmdDelete->setEnabled(Lst->currentItem() && Lst->currentItem()->isSelected());
}

int DictionaryWindow::valueLimit() const
{
    if (!dbData)
        return 0;
    QList<std::pair<QString, QString>> targets = m_kind.copiedTo;
    targets.prepend({ m_kind.table, m_kind.field });
    return InputCheck::textLimit(*dbData, targets);
}

void DictionaryWindow::cmdAdd_Click()
{
    // Blanks around a value are no part of it; blanks only are no value.
    const QString answer = KeyText::clean(Seams::InputBox(m_kind.addPrompt));
    if (answer.isEmpty())
        return;
    // A value every record can hold where it is copied to, or none at all: refused by name and limit.
    const QString tooLong = InputCheck::tooLong(m_kind.caption, answer, valueLimit());
    if (!tooLong.isEmpty()) {
        Seams::MsgBox(tooLong, Seams::OkOnly, Seams::Exclamation);
        return;
    }
    QString twin;
    try {
        if (!m_rs)
            engine::raise(engine::ErrObjectInvalid);
        // A value the list holds already as it reads (blanks, full-width forms, letter case aside) is refused as the
        // file's own key refuses a twin, also in files without such a key. The test and the new row are one unit, so
        // that two workstations adding the same value at once never both add it.
        engine::Transaction t(*dbData);
        const QStringList held = KeyText::twins(*dbData, m_kind.table, m_kind.field, answer);
        if (!held.isEmpty()) {
            twin = held.first();
            engine::raise(engine::ErrDuplicateKey);
        }
        m_rs->addNew();
        m_rs->setValue(m_kind.field, answer);
        m_rs->update();
        t.commit();
    } catch (...) {
        modGlobe::CancelPendingEdit(m_rs.get());
        modGlobe::ReportError();
        // The list shows the value it already holds, also one another workstation added since it was filled.
        if (!twin.isEmpty())
            reloadList(twin);
        return;
    }
    Lst->addItem(answer);
}

void DictionaryWindow::reloadList(const QString &selected)
{
    modGlobe::SkipOnError([&] {
        const QSignalBlocker quiet(Lst);
        m_rs->requery();
        modGlobe::FillListFromRs(m_rs.get(), Lst, m_kind.field);
        const QList<QListWidgetItem *> found
            = selected.isEmpty() ? QList<QListWidgetItem *>() : Lst->findItems(selected, Qt::MatchExactly);
        if (!found.isEmpty()) {
            Lst->setCurrentItem(found.first());
            Lst->scrollToItem(found.first());
        } else {
            Lst->setCurrentRow(-1);
        }
    });
    Lst_Click();
}

void DictionaryWindow::cmdDelete_Click()
{
    QListWidgetItem *item = Lst->currentItem();
    if (!item)
        return;
    const QString value = item->text();
    if (Seams::MsgBox(QStringLiteral("真的删除%1 '%2'吗?").arg(m_kind.deleteNoun, value), Seams::YesNo, Seams::Question)
        != Seams::Yes)
        return;
    // The first row of the file that holds the value goes, found in the file itself at the moment of the delete:
    // another workstation may have removed or changed it, or added it again, since the list was filled. The value is
    // compared as it is written: the field orders letter case aside, and an older file may hold "VIP" beside "vip".
    // Errors are passed over here; the entry then stays.
    bool gone = false;
    try {
        if (m_rs) {
            const QString table = engine::quoteIdentifier(m_kind.table);
            const QString field = engine::quoteIdentifier(m_kind.field);
            const int deleted = dbData->execute(
                QStringLiteral(
                    "DELETE FROM %1 WHERE rowid = (SELECT rowid FROM %1 WHERE %2 = ? COLLATE BINARY ORDER BY rowid "
                    "LIMIT 1)")
                    .arg(table, field),
                { value });
            gone = deleted == 0;
            if (!gone) {
                // The list forgets its choice, as after any removal; no click follows.
                const QSignalBlocker quiet(Lst);
                delete Lst->takeItem(Lst->row(item));
                Lst->setCurrentRow(-1);
            }
        }
    } catch (...) {
    }
    if (gone) {
        Seams::MsgBox(QStringLiteral("%1 '%2' 已不存在（可能已被其他工作站删除或修改），没有删除任何记录。列表已刷新。")
                          .arg(m_kind.deleteNoun, value),
            Seams::OkOnly, Seams::Exclamation);
        reloadList(QString());
    }
    cmdDelete->setEnabled(false);
}

fQiYi::fQiYi(QWidget *parent) : DictionaryWindow(kindInfo(), parent)
{
    // Fixed border without minimise or maximise.
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

DictionaryWindow::Kind fQiYi::kindInfo()
{
    return { QStringLiteral("用户区域"), QStringLiteral("区域"), QStringLiteral("区域"),
        QStringLiteral("请输入区域名称:"), QStringLiteral("区域"), false,
        { { QStringLiteral("用户资料"), QStringLiteral("区域") } } };
}

fYHLX::fYHLX(QWidget *parent) : DictionaryWindow(kindInfo(), parent)
{
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
}

DictionaryWindow::Kind fYHLX::kindInfo()
{
    return { QStringLiteral("用户类型"), QStringLiteral("用户类型"), QStringLiteral("用户类型"),
        QStringLiteral("请输入用户类型:"), QStringLiteral("类型"), true,
        { { QStringLiteral("用户资料"), QStringLiteral("用户类型") },
            { QStringLiteral("工程申请"), QStringLiteral("用户类型") },
            { QStringLiteral("工程申请"), QStringLiteral("新用户类型") } } };
}

fAZRY::fAZRY(QWidget *parent) : DictionaryWindow(kindInfo(), parent)
{
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
}

DictionaryWindow::Kind fAZRY::kindInfo()
{
    return { QStringLiteral("销售人员"), QStringLiteral("销售人员"), QStringLiteral("Name"),
        QStringLiteral("请输入销售人员:"), QStringLiteral("人员"), true,
        { { QStringLiteral("用户资料"), QStringLiteral("销售人员") } } };
}

/*
 * Lets the operator pick a folder and then either backs the data file up into it or restores the
 * data file from it. One flag, copied from bBackUp at construction, selects captions, layout and
 * action. A picked folder passes through setFolder to DoSub, which decides whether OK is enabled;
 * cmdAdd_Click then hands the work to Backup with a progress window. A restore that touched the
 * data also requests the end of the program.
 */
#include "sBeiFen.h"

#include "ProgressWindow.h"

#include "core/BackupService.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

sBeiFen::sBeiFen(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_backup(bBackUp)
{
    // Counted until the destructor runs, not just while visible. A nonzero count makes
    // sCngCZY::Run refuse a change of operator.
    ++iOpenForms;
    setModal(true);
    setWindowTitle(m_backup ? QStringLiteral("数据备份") : QStringLiteral("恢复数据"));

    lbl = new QLabel(m_backup ? QStringLiteral("数据存放目录:") : QStringLiteral("查找要替换的数据:"), this);
    Dir1 = new QLineEdit(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setReadOnly(true);
    cmdBrowse = new QPushButton(QStringLiteral("选择目录..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    Label3 = new QLabel(QStringLiteral("数据路径:"), this);
    LblPath = new QLabel(this);
    LblPath->setObjectName(QStringLiteral("LblPath"));
    LblPath->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LblPath->setWordWrap(true);
    LblPath->setMinimumHeight(36);
    ImgTip = new QLabel(this);
    ImgTip->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    lblTip = new QLabel(
        QStringLiteral("  用旧数据文件替换现有数据将导致数据丢失,除非原数据文件为最近所备份后数据已没有改变。 "
                       "在没有确认原文件数据确实已损且不可恢复的情况下,最好不要这样做!"),
        this);
    lblTip->setWordWrap(true);
    cmdAdd = new QPushButton(QStringLiteral("确定 &O"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setDefault(true);
    // Stays off until DoSub accepts a folder; the current folder shown at the start does not count
    // as one.
    cmdAdd->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("取消 &C"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *grid = new QGridLayout(this);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(Dir1, 1);
    folderRow->addWidget(cmdBrowse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    // A restore gives column 0 to the warning, which spans all five rows, and moves the inputs to
    // column 1; a backup has no warning and starts at column 0.
    const int col = m_backup ? 0 : 1;
    if (!m_backup) {
        auto *tip = new QVBoxLayout;
        tip->addWidget(ImgTip, 0, Qt::AlignHCenter);
        tip->addWidget(lblTip, 1);
        grid->addLayout(tip, 0, 0, 5, 1);
        grid->setColumnMinimumWidth(0, 110);
        lblTip->setMaximumWidth(110);
    } else {
        // In backup mode neither label joins the layout, yet both are children of the dialog and
        // would appear unplaced in its corner if not hidden.
        ImgTip->hide();
        lblTip->hide();
    }
    grid->addWidget(lbl, 0, col);
    grid->addLayout(folderRow, 1, col);
    grid->addWidget(Label3, 2, col);
    grid->addWidget(LblPath, 3, col);
    grid->addLayout(buttons, 4, col);
    // 5475 and 7050 twips wide.
    setFixedWidth(m_backup ? 365 : 470);

    // The list starts on the program's current folder; nothing counts as chosen until the operator picks one.
    Dir1->setText(QDir::toNativeSeparators(QDir::currentPath()));

    connect(cmdBrowse, &QPushButton::clicked, this, &sBeiFen::chooseFolder);
    connect(cmdAdd, &QPushButton::clicked, this, &sBeiFen::cmdAdd_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &sBeiFen::cmdCancel_Click);
}

sBeiFen::~sBeiFen()
{
    --iOpenForms;
}

QString sBeiFen::pathLabel() const
{
    return LblPath->text();
}

bool sBeiFen::okEnabled() const
{
    return cmdAdd->isEnabled();
}

void sBeiFen::chooseFolder()
{
    // A second browse starts from the folder picked before. An empty answer leaves the earlier
    // choice and the OK state as they were.
    const QString start = m_folder.isEmpty() ? QDir::currentPath() : m_folder;
    const QString chosen = Seams::GetFolder(lbl->text(), start);
    if (!chosen.isEmpty())
        setFolder(chosen);
}

void sBeiFen::setFolder(const QString &folder)
{
    // Set before DoSub, which reads it. Native separators are for display only: on Windows
    // "D:/save" shows as "D:\save" while m_folder keeps the slashes.
    m_folder = folder;
    Dir1->setText(QDir::toNativeSeparators(folder));
    DoSub();
}

void sBeiFen::DoSub()
{
    // A backup accepts any folder that is not empty, without testing here whether it exists or can
    // be written.
    if (m_backup) {
        LblPath->setText(QDir::toNativeSeparators(m_folder));
        cmdAdd->setEnabled(!m_folder.isEmpty());
        return;
    }
    const QString file = Backup::BackupFileIn(m_folder);
    // A restore needs the backup file itself; a directory of that name does not pass isFile(). The
    // empty test keeps a path built from no folder from enabling OK.
    if (!m_folder.isEmpty() && QFileInfo(file).isFile()) {
        cmdAdd->setEnabled(true);
        Label3->setText(QStringLiteral("找到文件在下列路径中:"));
        LblPath->setText(QDir::toNativeSeparators(file));
    } else {
        Label3->setText(QStringLiteral("当前路径无待恢复数据!"));
        cmdAdd->setEnabled(false);
        LblPath->clear();
    }
}

void sBeiFen::cmdAdd_Click()
{
    // The slot is public, so a direct call can arrive while the button is disabled.
    if (!cmdAdd->isEnabled())
        return;
    if (m_backup) {
        ProgressWindow progress(this);
        // The label text is an argument here, not just display, so a change to what DoSub writes
        // there also changes this call. A false result leaves the dialog open for another try.
        if (Backup::BackupTo(m_folder, LblPath->text(), &progress))
            accept();
        return;
    }
    // Starts false and is filled by RestoreFrom. It alone decides what follows; the call's own
    // result is not used.
    bool touched = false;
    ProgressWindow progress(this);
    Backup::RestoreFrom(Backup::BackupFileIn(m_folder), &touched, &progress);
    if (!touched)
        return; // nothing was changed: the dialog stays for another folder
    // The flag and the end request are set before accept(), so they are in place when the caller's
    // exec() returns.
    m_restoreAttempted = true;
    Maintenance::requestProgramEnd(false);
    accept();
}

void sBeiFen::cmdCancel_Click()
{
    reject();
}

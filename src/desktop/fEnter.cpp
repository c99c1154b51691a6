/*
 * Runs the login: it finds and opens the data file, fills the operator list, checks the password
 * and tells the host who logged in. doLoadDATA has to run before the dialog is shown modally.
 * Picking a name then looks the operator up, and cmdOk_Click checks the typed password against the
 * current row of rSysUser. That recordset, sDataPath, sOperator and rLog are shared with the rest
 * of the program, so their values outlive the dialog. Giving up reaches the host before the dialog
 * is rejected.
 */
#include "fEnter.h"

#include "core/BackupService.h"

#include "Commands.h"
#include "SplashNotices.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Password.h"
#include "core/Paths.h"
#include "core/Seams.h"
#include "core/Settings.h"
#include "core/modGlobe.h"
#include "modGlobeForms.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// 2145 and 4050 twips at 15 twips a pixel.
constexpr int kCollapsedHeight = 143;
constexpr int kExpandedHeight = 270;

QString optionCommand(int option)
{
    return QStringLiteral("fEnter.Option%1").arg(option);
}

} // namespace

fEnter::fEnter(LoginHost *host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("fEnter"));
    setWindowTitle(baseCaption());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::CustomizeWindowHint);
    setModal(true);

    auto *fraCZY = new QGroupBox(QStringLiteral("操作员"), this);
    auto *grid = new QGridLayout(fraCZY);
    cboCZY = new QComboBox(fraCZY);
    cboCZY->setObjectName(QStringLiteral("cboCZY"));
    cboCZY->setEditable(false);
    txtId = new QLineEdit(fraCZY);
    txtId->setObjectName(QStringLiteral("txtId"));
    txtId->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("操作员:"), fraCZY), 0, 0);
    grid->addWidget(cboCZY, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密  码:"), fraCZY), 1, 0);
    grid->addWidget(txtId, 1, 1);

    cmdOk = new QPushButton(QStringLiteral("确定 &O"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("取消 &C"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdOptions = new QPushButton(QStringLiteral("∨"), this);
    cmdOptions->setObjectName(QStringLiteral("cmdOptions"));
    cmdOptions->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOptions);
    buttons->addStretch();

    fraOptions = new QGroupBox(QStringLiteral("选择操作"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    auto *optLayout = new QVBoxLayout(fraOptions);
    const QStringList captions { QStringLiteral("进入系统工作；"), QStringLiteral("修复影射系统数据；"),
        QStringLiteral("从备份数据中恢复数据。"), QStringLiteral("压缩修复数据。") };
    for (int i = 0; i < 4; ++i) {
        optDo[i] = new QRadioButton(captions[i], fraOptions);
        optDo[i]->setObjectName(QStringLiteral("optDo%1").arg(i));
        optLayout->addWidget(optDo[i]);
    }
    optDo[0]->setChecked(true);
    fraOptions->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(fraCZY, 1);
    top->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(fraOptions, 1);
    // Keeps the layout from imposing a size of its own, so that setFixedSize alone decides between
    // the two heights.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    setFixedSize(360, kCollapsedHeight);

    // A new choice looks the operator up once; choosing the shown name again looks it up again.
    modGlobe::ConnectComboClick(cboCZY, [this] { cboCZY_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, &fEnter::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fEnter::cmdCancel_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &fEnter::cmdOptions_Click);
    refreshOptions();
}

QString fEnter::baseCaption()
{
    return QStringLiteral("系统登录");
}

QString fEnter::initialPasswordHint()
{
    return QStringLiteral("--初始密码为") + initialPassword();
}

void fEnter::refreshOptions()
{
    // Option 0 needs no command, so the loop starts at 1. An option that was checked and is now
    // hidden would still be run by cmdOk_Click, so the choice falls back to 0.
    for (int i = 1; i <= 3; ++i) {
        const bool offered = Commands::has(optionCommand(i));
        optDo[i]->setVisible(offered);
        if (!offered && optDo[i]->isChecked())
            optDo[0]->setChecked(true);
    }
}

bool fEnter::optionsExpanded() const
{
    // The height is the only record of the state: 270 counts as expanded, 143 as collapsed.
    return height() >= kExpandedHeight;
}

void fEnter::setExpanded(bool expanded)
{
    fraOptions->setVisible(expanded);
    setFixedSize(width(), expanded ? kExpandedHeight : kCollapsedHeight);
    cmdOptions->setText(expanded ? QStringLiteral("∧") : QStringLiteral("∨"));
}

void fEnter::showEvent(QShowEvent *event)
{
    // Commands may have been registered since the constructor ran, so the offer is worked out
    // again at each showing.
    refreshOptions();
    QDialog::showEvent(event);
}

bool fEnter::openDataFile(QString *description)
{
    // Only an exception derived from std::exception fills the description; an open that merely
    // returns false leaves it empty.
    description->clear();
    try {
        return ModSql::OpenDataBase();
    } catch (const std::exception &e) {
        *description = engine::describe(e);
    }
    return false;
}

// Repeats until a file opens or the operator ends the program. The first round tries the stored
// path; after a failure askForFile skips it, so a path that does not open is asked for anew
// instead of being tried again. The path is stored only after it has opened.
void fEnter::doLoadDATA()
{
    bool askForFile = false;
    for (;;) {
        const QString stored = askForFile ? QString() : GetSetting(QStringLiteral("App"), QStringLiteral("DataPath"));
        if (!stored.isEmpty()) {
            sDataPath = stored;
        } else {
            setWindowTitle(windowTitle() + initialPasswordHint());
            CloseSplash();
            Seams::MsgBox(QStringLiteral("本机中未确定收费系统的数据库'kardu.dat',请在本机或在网络上定位数据库！"),
                Seams::OkOnly, Seams::Information);
            const QString proposed = joinPath(programFolder(), QStringLiteral("kardu.dat"));
            const QString chosen
                = Seams::GetOpenFileName(QString(), proposed, QStringLiteral("数据文件 (*.dat);;所有文件 (*.*)"));
            // Cancelling the file dialog is not giving up: the proposed path in the program folder
            // is tried, and the question about ending comes only if that fails too.
            sDataPath = chosen.isEmpty() ? proposed : chosen;
        }

        QString description;
        if (openDataFile(&description)) {
            SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), sDataPath);
            tellIfReadOnly();
            // What a backup, restore or compaction killed midway left behind goes now, not at some later backup.
            Backup::RemoveLeftoverTemporaries();
            try {
                modGlobe::FillComboFromRs(rSysUser.get(), cboCZY, QStringLiteral("Name"));
                // Both flags together mean an empty recordset, which has no first row to move to.
                if (rSysUser && !(rSysUser->bof() && rSysUser->eof()))
                    rSysUser->moveFirst();
            } catch (...) {
                modGlobe::ReportError();
            }
            // No operator of the newly opened file has been looked up yet, so OK waits for
            // cboCZY_Click.
            cmdOk->setEnabled(false);
            return;
        }

        CloseSplash();
        if (Seams::MsgBox(description + QStringLiteral("终止系统运行吗?"), Seams::YesNo, Seams::Exclamation)
            == Seams::Yes) {
            // The host must know before the return, because fMain::startUp tests bUnload next and
            // then skips the modal login.
            if (m_host)
                m_host->loginAbandoned();
            reject();
            return;
        }
        askForFile = true;
    }
}

void fEnter::tellIfReadOnly()
{
    // No open file and an empty reason are treated alike: there is nothing to tell.
    const QString why = dbData ? dbData->readOnlyReason() : QString();
    if (why.isEmpty())
        return;
    CloseSplash();
    // Said now, not at the first save: the program still serves for looking things up.
    Seams::MsgBox(QStringLiteral("数据文件 '") + QDir::toNativeSeparators(sDataPath)
            + QStringLiteral(" ' 只能读取，不能写入：\n") + why
            + QStringLiteral("\n\n可以查看数据，但任何修改都不能保存。请管理员为数据文件及其所在文件夹开放写入权限，"
                             "然后重新启动系统。"),
        Seams::OkOnly, Seams::Exclamation);
}

void fEnter::cboCZY_Click()
{
    const QString name = cboCZY->currentText();
    if (name.isEmpty())
        return;
    try {
        // The password is read from the current row, so OK is enabled only once this lookup has
        // succeeded, and a name that is not found disables it.
        if (!ModSql::PositionOperator(name)) {
            Seams::beep();
            cmdOk->setEnabled(false);
            Seams::MsgBox(QStringLiteral("没有找到操作员!"), Seams::OkOnly, Seams::Critical);
            return;
        }
        cmdOk->setEnabled(true);
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fEnter::cmdOk_Click()
{
    try {
        if (txtId->text().isEmpty()) {
            txtId->setFocus();
            return;
        }
        // A missing recordset counts as a wrong password, so login() is not reached without a row
        // source to check against.
        if (!rSysUser || !checkPassword(rSysUser->value(QStringLiteral("PWD")), txtId->text())) {
            Seams::beep();
            Seams::MsgBox(QStringLiteral("密码错误!"), Seams::OkOnly, Seams::Critical);
            txtId->setFocus();
            txtId->selectAll();
            return;
        }
        // Radio buttons in one group exclude each other, so one command at most runs per click.
        // The dialog stays open afterwards; entering the system takes another OK with option 0
        // chosen.
        for (int option = 1; option <= 3; ++option) {
            if (!optDo[option]->isChecked())
                continue;
            Commands::run(optionCommand(option));
            // The data file may have been reopened: the chosen operator is looked up again.
            cboCZY_Click();
            return;
        }
        login();
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fEnter::login()
{
    const QString name = cboCZY->currentText();
    sOperator = name;
    // If opening the log throws, cmdOk_Click reports the error, and neither the host's notice nor
    // accept() is reached, so the dialog stays open.
    rLog = dbData->openRecordset(QStringLiteral("上机日志"), engine::RecordsetType::Dynaset);
    if (m_host)
        m_host->loggedIn(name);
    accept();
}

void fEnter::cmdCancel_Click()
{
    if (m_host)
        m_host->loginAbandoned();
    reject();
}

void fEnter::cmdOptions_Click()
{
    setExpanded(!optionsExpanded());
}

void fEnter::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Emptying the stored path makes the first round of doLoadDATA ask for the file, so a
    // double-click on the dialog lets the operator change to another one.
    SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), QString());
    doLoadDATA();
    event->accept();
}

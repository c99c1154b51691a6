/*
 * Drives the login dialog against data files made for each test and checks which file is opened,
 * what the operator is told and what a login leaves behind in sDataPath, sOperator, dbData and
 * rSysUser. Most tests script the answers of message boxes and file dialogs with ScriptedSeams,
 * call doLoadDATA to open the file and fill the operator list, and then act on the widgets. The
 * stored App/DataPath setting decides whether doLoadDATA opens a file silently or asks for one, so
 * a test stores it first. Settings, commands and globals outlive a single test and have to be
 * reset around it.
 */
#include "TestSupport.h"
#include "desktop/Commands.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "desktop/fEnter.h"
#include "desktop/fMain.h"
#include "core/modGlobe.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testsupport::ScriptedSeams;

// The caption after a file was chosen through the file dialog; a file opened from the stored path
// leaves the plain caption. Each pass through the file dialog appends the hint once more.
const QString kCaptionWithHint = QStringLiteral("系统登录--初始密码为579");
// Shown before each file dialog, so it uses up one scripted answer ahead of the file name.
const QString kLocate = QStringLiteral("本机中未确定收费系统的数据库'kardu.dat',请在本机或在网络上定位数据库！");

// Opens no data file itself: a test first decides what path is stored, then calls doLoadDATA on
// the dialog.
class LoginFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the window is built, so that no path stored by an earlier test can reach
        // the dialog.
        testsupport::clearSettings();
        Commands::clear();
        sOperator.clear();
        main = std::make_unique<fMain>();
        enter = main->loginDialog();
    }
    void TearDown() override
    {
        // The window goes before the data file is closed, so no widget outlives the connection and
        // its recordsets.
        main.reset();
        Commands::clear();
        sOperator.clear();
        CloseDataFile();
        testsupport::clearSettings();
    }

    // A stored data path to a file with three more operators: a plain (older) password, a Null one, no rights.
    QString prepareFile()
    {
        // A fresh test file already holds one operator, 管理员, so the three added here make four in
        // the list.
        const QString path = testsupport::makeTestDataFile();
        auto db = engine::Database::open(path, databasePassword());
        // Must happen before doLoadDATA, which fills the list of names. The doubled quote is SQL
        // escaping: the stored name is O'Neil.
        db->execute(QStringLiteral("INSERT INTO SysUser (Name, PWD) VALUES ('王五', 'Abc'), ('赵六', NULL), "
                                   "('O''Neil', 'q')"));
        // Closed again so that the dialog opens the file by itself, from the path stored next.
        db->close();
        SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), path);
        return path;
    }

    // Choosing a name already looks the operator up, before any click on cmdOk. A name that is not
    // in the list gives index -1, which selects nothing and reports nothing.
    void choose(const QString &name) { enter->cboCZY->setCurrentIndex(enter->cboCZY->findText(name)); }

    std::unique_ptr<fMain> main;
    // Borrowed from main and not deleted here; it must not be used once main is reset.
    fEnter *enter = nullptr;
};

TEST_F(LoginFixture, StoredPathOpensSilentlyAndListsTheOperators)
{
    ScriptedSeams seams;
    const QString path = prepareFile();
    enter->doLoadDATA();
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_TRUE(seams.fileRequests.isEmpty());
    EXPECT_EQ(enter->windowTitle(), "系统登录");
    EXPECT_EQ(sDataPath, path);
    ASSERT_TRUE(dbData);
    EXPECT_EQ(enter->cboCZY->count(), 4);
    // Nobody is preselected, and OK stays disabled until a name is chosen.
    EXPECT_EQ(enter->cboCZY->currentIndex(), -1);
    EXPECT_FALSE(enter->cmdOk->isEnabled());
    EXPECT_FALSE(main->bUnload);
}

TEST_F(LoginFixture, FirstStartAsksForTheFileAndStoresIt)
{
    ScriptedSeams seams;
    const QString path = testsupport::makeTestDataFile();
    // Each file dialog takes the next name from this list.
    seams.files = { path };
    enter->doLoadDATA();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, kLocate);
    EXPECT_EQ(seams.messages[0].icon, Seams::Information);
    ASSERT_EQ(seams.fileRequests.size(), 1);
    EXPECT_EQ(seams.fileRequests[0].kind, Seams::FileDialogKind::Open);
    // The dialog is given a full file name to propose, not just a folder.
    EXPECT_EQ(seams.fileRequests[0].directory, joinPath(programFolder(), QStringLiteral("kardu.dat")));
    EXPECT_EQ(enter->windowTitle(), kCaptionWithHint);
    EXPECT_EQ(GetSetting(QStringLiteral("App"), QStringLiteral("DataPath")), path);
    EXPECT_EQ(enter->cboCZY->count(), 1);
}

// An empty file in place of the data file is refused, not made into a new, empty data file.
TEST_F(LoginFixture, AnEmptyDataFileIsRefusedAndStaysEmpty)
{
    ScriptedSeams seams;
    const QString empty = testsupport::makeEmptyFile();
    SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), empty);
    // Yes answers the question whether to end the program; No would lead on to the file dialog
    // instead.
    seams.answers = { Seams::Yes };
    enter->doLoadDATA();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("空文件"))) << seams.messages[0].prompt.toStdString();
    EXPECT_FALSE(dbData && dbData->isOpen());
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST_F(LoginFixture, FailedOpenAsksAndNoGoesBackToTheFileDialogWithTheHintTwice)
{
    ScriptedSeams seams;
    const QString missing = testsupport::newTempDir() + QStringLiteral("/none.dat");
    const QString good = testsupport::makeTestDataFile();
    SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), missing);
    seams.files = { good };
    // Used in the order of the boxes: No to ending the program, then Ok to the request to locate
    // the file.
    seams.answers = { Seams::No, Seams::Ok };
    enter->doLoadDATA();

    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_TRUE(seams.messages[0].prompt.endsWith(QStringLiteral("终止系统运行吗?")));
    // Being longer than the question proves that some text precedes it, without tying the test to
    // the engine's wording.
    EXPECT_GT(seams.messages[0].prompt.size(), QStringLiteral("终止系统运行吗?").size())
        << "the engine's description first";
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(seams.messages[0].buttons, Seams::YesNo);
    EXPECT_EQ(seams.messages[1].prompt, kLocate);
    EXPECT_EQ(sDataPath, good);
    EXPECT_FALSE(QFileInfo::exists(missing)) << "opening never creates the file";
    EXPECT_FALSE(main->bUnload);
    EXPECT_EQ(GetSetting(QStringLiteral("App"), QStringLiteral("DataPath")), good);

    // A second failure after the dialog: the caption carries the hint twice.
    testsupport::clearSettings();
    ScriptedSeams again;
    again.files = { missing, good };
    // Ok to the first request, then the missing file fails; No to ending the program, Ok to the
    // second request, then the good file opens. That is two file dialogs, hence the hint twice.
    again.answers = { Seams::Ok, Seams::No, Seams::Ok };
    // A new dialog starts from the plain caption; the one used above already carries the hint.
    fEnter fresh(main.get());
    fresh.doLoadDATA();
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("系统登录--初始密码为579--初始密码为579"));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(LoginFixture, CancelledFileDialogTakesTheProposedNameAndYesEndsTheProgram)
{
    ScriptedSeams seams;
    // An empty name stands for a cancelled file dialog. The proposed name is then tried as if it
    // had been chosen, so the test relies on there being no usable kardu.dat in the program
    // folder.
    seams.files = { QString() };
    seams.answers = { Seams::Ok, Seams::Yes };
    enter->doLoadDATA();
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(sDataPath, joinPath(programFolder(), QStringLiteral("kardu.dat")));
    EXPECT_TRUE(main->bUnload);
    EXPECT_EQ(enter->result(), QDialog::Rejected);
    // A path that failed to open is not kept, so the next start asks again.
    EXPECT_TRUE(GetSetting(QStringLiteral("App"), QStringLiteral("DataPath")).isEmpty()) << "nothing stored";
}

// The two outcomes are separate flags because an attempt can end in neither: with an empty
// password there is no login and no message either.
struct LoginCase
{
    const char *name;
    const char *typed;
    bool loggedIn;
    bool wrongMessage;
};

// Runs each attempt through the real OK button and checks the window, the dialog result, the
// operator and the messages together. For example, 王五 with "Abc" logs in, while "Abc " with a
// trailing blank gets the error message, so the text is not trimmed.
TEST_F(LoginFixture, PasswordMatrix)
{
    prepareFile();
    const LoginCase cases[] = {
        { "管理员", "579", true, false }, // the initial password, stored hashed
        { "管理员", "5790", false, true }, { "王五", "Abc", true, false }, // an older plain password still works
        { "王五", "abc", false, true }, // letter case counts
        { "王五", "Abc ", false, true }, { "赵六", "", false, false }, // empty: only the focus moves
        { "赵六", "anything", false, true }, // a Null PWD never matches
        { "O'Neil", "q", true, false }, // a quote in the name is only data
    };
    for (const LoginCase &c : cases) {
        // New for each case, so the counts of messages and beeps start at zero.
        ScriptedSeams seams;
        main->bEnter = false;
        sOperator.clear();
        // A new dialog too: the result and the typed text of the previous case would otherwise
        // carry over.
        fEnter dialog(main.get());
        dialog.doLoadDATA();
        const QString name = QString::fromUtf8(c.name);
        dialog.cboCZY->setCurrentIndex(dialog.cboCZY->findText(name));
        ASSERT_TRUE(dialog.cmdOk->isEnabled()) << c.name;
        dialog.txtId->setText(QString::fromUtf8(c.typed));
        dialog.cmdOk->click();
        const std::string label = std::string(c.name) + "/" + c.typed;
        EXPECT_EQ(main->bEnter, c.loggedIn) << label;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.loggedIn) << label;
        // A refused attempt must leave the operator empty, as it was set before the case.
        EXPECT_EQ(sOperator, c.loggedIn ? name : QString()) << label;
        if (c.wrongMessage) {
            ASSERT_EQ(seams.messages.size(), 1) << label;
            EXPECT_EQ(seams.messages[0].prompt, "密码错误!");
            EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
            EXPECT_EQ(seams.beeps, 1) << label;
            // With the whole text selected, the next key typed replaces the wrong password.
            EXPECT_EQ(dialog.txtId->selectedText(), dialog.txtId->text()) << "the whole text is selected";
        } else {
            EXPECT_TRUE(seams.messages.isEmpty()) << label;
        }
    }
}

TEST_F(LoginFixture, LoginShowsTheNameRestrictsOperatorsMenuAndWritesNoLogRow)
{
    prepareFile();
    ScriptedSeams seams;
    enter->doLoadDATA();
    choose(QStringLiteral("王五"));
    enter->txtId->setText(QStringLiteral("Abc"));
    enter->cmdOk->click();
    ASSERT_TRUE(main->bEnter);
    EXPECT_EQ(main->panel(3)->text(), "王五");
    EXPECT_FALSE(main->mnuCZY->isEnabled());
    // The shared recordset must stand on the row of the operator who logged in, not merely be
    // open.
    EXPECT_EQ(rSysUser->value(QStringLiteral("Name")).toString(), "王五");
    EXPECT_TRUE(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt() == 0);

    // A second login over the same window shows that the menu is enabled again for 管理员, not just
    // disabled for others.
    main->bEnter = false;
    fEnter admin(main.get());
    admin.doLoadDATA();
    admin.cboCZY->setCurrentIndex(admin.cboCZY->findText(QStringLiteral("管理员")));
    admin.txtId->setText(QStringLiteral("579"));
    admin.cmdOk->click();
    EXPECT_TRUE(main->mnuCZY->isEnabled());
}

TEST_F(LoginFixture, AnOperatorMissingFromTheFileIsRefused)
{
    prepareFile();
    ScriptedSeams seams;
    enter->doLoadDATA();
    // Deleted after the list was filled, so the name can still be chosen though its row is gone.
    dbData->execute(QStringLiteral("DELETE FROM SysUser WHERE Name = '王五'"));
    choose(QStringLiteral("王五"));
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, "没有找到操作员!");
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(seams.beeps, 1);
    EXPECT_FALSE(enter->cmdOk->isEnabled());
    // A refused name does not block the dialog: the next valid choice enables OK without loading
    // the file again.
    choose(QStringLiteral("管理员"));
    EXPECT_TRUE(enter->cmdOk->isEnabled());
}

TEST_F(LoginFixture, CancelEndsTheProgram)
{
    prepareFile();
    ScriptedSeams seams;
    enter->doLoadDATA();
    enter->cmdCancel->click();
    // Cancel is told apart from a login by these two flags: the program is to end, and nobody has
    // entered.
    EXPECT_TRUE(main->bUnload);
    EXPECT_FALSE(main->bEnter);
}

TEST_F(LoginFixture, MaintenanceOptionsAreOfferedOnlyWhenRegistered)
{
    // SetUp cleared the commands, so options 1 to 3 have nothing to run. The checks use isHidden
    // because the dialog is never shown here, and isVisible would be false for every option.
    enter->refreshOptions();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(enter->optDo[i]->isHidden()) << i;
    EXPECT_TRUE(enter->optDo[0]->isChecked());

    EXPECT_FALSE(enter->optionsExpanded());
    EXPECT_EQ(enter->cmdOptions->text(), "∨");
    enter->cmdOptions->click();
    EXPECT_TRUE(enter->optionsExpanded());
    EXPECT_EQ(enter->cmdOptions->text(), "∧");
    EXPECT_FALSE(enter->fraOptions->isHidden());
    enter->cmdOptions->click();
    EXPECT_FALSE(enter->optionsExpanded());
    EXPECT_EQ(enter->cmdOptions->text(), "∨");
}

TEST_F(LoginFixture, AMaintenanceOptionRunsItsCommandKeepsTheDialogAndLooksTheOperatorUpAgain)
{
    const QString path = prepareFile();
    int runs = 0;
    // The option reopens the data file, as a repair does.
    Commands::set(QStringLiteral("fEnter.Option1"), [&] {
        ++runs;
        // Closing the file drops the recordset in which the operator was found, so the dialog has
        // to find the row again in the new one.
        CloseDataFile();
        return testsupport::openAsDataFile(path);
    });
    ScriptedSeams seams;
    enter->doLoadDATA();
    // The option appears because its command is registered by now; registering it after this call
    // would leave it hidden.
    enter->refreshOptions();
    EXPECT_FALSE(enter->optDo[1]->isHidden());
    choose(QStringLiteral("王五"));
    enter->txtId->setText(QStringLiteral("Abc"));
    enter->optDo[1]->setChecked(true);
    enter->cmdOk->click();
    EXPECT_EQ(runs, 1);
    // Running a maintenance command is not a login, even with the right password typed.
    EXPECT_FALSE(main->bEnter);
    EXPECT_EQ(rSysUser->value(QStringLiteral("Name")).toString(), "王五") << "the fresh recordset is put back";

    // Back to the ordinary login. The name and password are not entered again, so this click also
    // proves that both survived the maintenance run.
    enter->optDo[0]->setChecked(true);
    enter->cmdOk->click();
    EXPECT_TRUE(main->bEnter);
    EXPECT_EQ(sOperator, "王五");
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(LoginFixture, DoubleClickForgetsThePathAndAsksAgain)
{
    prepareFile();
    ScriptedSeams seams;
    enter->doLoadDATA();
    const QString other = testsupport::makeTestDataFile();
    // Supplied after the first load, which found its file by the stored path and asked for none.
    seams.files = { other };
    QMouseEvent dbl(
        QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event at once, so the new file is already loaded when the checks
    // below run.
    QCoreApplication::sendEvent(enter, &dbl);
    EXPECT_EQ(seams.fileRequests.size(), 1);
    EXPECT_EQ(sDataPath, other);
    // Down from four names to one: the list was rebuilt for the new file, not added to.
    EXPECT_EQ(enter->cboCZY->count(), 1);
    EXPECT_EQ(GetSetting(QStringLiteral("App"), QStringLiteral("DataPath")), other);
}

// A data file this user may not write (the file read-only, or its folder closed for writing): the login says why
// and the program still reads. Run without root's right to pass over permissions, so that they apply.
TEST(ReadOnlyDataFile, TheLoginSaysWhyAndReadingStillWorks)
{
    // Each case takes away the right in a different place, and the message must name that place.
    const struct
    {
        const char *name;
        QFileDevice::Permissions file, folder;
        QString reason;
    } cases[] = {
        { "ReadOnlyFile", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
            QFileDevice::Permissions(0x7777), QStringLiteral("只读文件") },
        { "FolderClosedForWriting", QFileDevice::Permissions(0x6666), QFileDevice::Permissions(0x5555),
            QStringLiteral("没有在数据文件所在文件夹") },
    };
    for (const auto &c : cases) {
        const QString folder = testsupport::newTempDir();
        const QString path = folder + QStringLiteral("/kardu.dat");
        // The copy has to come before the permissions are set, since a folder closed for writing
        // would not take a new file.
        ASSERT_TRUE(QFile::copy(testsupport::makeTestDataFile(), path));
        ASSERT_TRUE(QFile::setPermissions(path, c.file));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        // A process of its own, so that giving up root's rights does not affect the tests that run
        // after this one.
        testsupport::SecondProcess child(QStringLiteral("OpenDataFileWithoutWriteRight"),
            { { QStringLiteral("KARDU_RO_FILE"), path }, { QStringLiteral("KARDU_RO_REASON"), c.reason } },
            testsupport::giveUpRootRights);
        EXPECT_EQ(child.finish(), 0) << c.name << "\n" << child.output().toStdString();
        // Gives the folder its write right back, without which the file in it could not be
        // deleted.
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    }
}

// The child's half of the test above. The path comes through the environment; in an ordinary run
// it is unset and the test skips itself.
TEST(ChildProcess, OpenDataFileWithoutWriteRight)
{
    const QString path = qEnvironmentVariable("KARDU_RO_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the user without rights of the test above";
    const QString reason = qEnvironmentVariable("KARDU_RO_REASON");
    ScriptedSeams seams;
    SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), path);
    auto main = std::make_unique<fMain>();
    main->loginDialog()->doLoadDATA();
    // One message means a warning and no question: the file was opened despite the missing right.
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    const QString told = seams.messages[0].prompt;
    EXPECT_TRUE(told.contains(QStringLiteral("只能读取，不能写入"))) << told.toStdString();
    EXPECT_TRUE(told.contains(reason)) << told.toStdString();
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    ASSERT_TRUE(dbData && dbData->isOpen());
    EXPECT_EQ(main->loginDialog()->cboCZY->count(), 1) << "the operators are listed";
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT count(*) FROM SysUser")).toInt(), 1);
    try {
        dbData->execute(QStringLiteral("UPDATE System SET liushuihao = 5"));
        // Reached when execute does not throw; without it a write that succeeded would pass
        // unnoticed.
        ADD_FAILURE() << "the write went through";
    } catch (const engine::EngineError &e) {
        EXPECT_EQ(e.number(), engine::ErrReadOnly);
        EXPECT_TRUE(e.description().contains(reason)) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("找不到文件"))) << e.description().toStdString();
    }
    // The operation log's row meets the same file: its error gives the same reason.
    seams.messages.clear();
    // WriteLog does not throw but returns false after two messages: first the engine's reason,
    // then the general one about the log.
    EXPECT_FALSE(modGlobe::WriteLog(QStringLiteral("收费管理")));
    ASSERT_EQ(seams.messages.size(), 2) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(reason)) << seams.messages[0].prompt.toStdString();
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("不能更新日志文件!"));
    main->bUnload = true;
    main.reset();
    CloseDataFile();
}

// A pipe, a device or a folder chosen as the data file is said to be no data file, not a missing one; the pipe is
// never opened (that would wait for a writer that never comes) and stays what it was.
TEST(NotADataFile, TheLoginSaysSoAndNeverOpensAPipe)
{
    const QString folder = testsupport::newTempDir();
    const QString pipe = folder + QStringLiteral("/kardu.dat");
    // Opening a pipe for reading blocks until somebody writes to it, so a login that tried to
    // would hang here rather than fail a check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString subfolder = folder + QStringLiteral("/data.dat");
    ASSERT_TRUE(QDir().mkpath(subfolder));
    for (const QString &path : { pipe, QStringLiteral("/dev/null"), subfolder }) {
        testsupport::clearSettings();
        ScriptedSeams seams;
        // Yes ends the program after the first message; with No the dialog would go on to ask for
        // another file.
        seams.answers = { Seams::Yes };
        SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), path);
        auto main = std::make_unique<fMain>();
        main->loginDialog()->doLoadDATA();
        ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
        const QString told = seams.messages[0].prompt;
        EXPECT_TRUE(told.contains(QStringLiteral("不是数据文件"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("找不到文件"))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("终止系统运行吗?"))) << told.toStdString();
        EXPECT_TRUE(main->bUnload);
        // Stricter than not being open: no database object may be left behind at all.
        EXPECT_FALSE(dbData);
        main.reset();
    }
    struct stat st;
    // Looks at the path again after the logins: it must still be a pipe, not an ordinary file put
    // in its place.
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // There is no fixture here to clear the path stored in the last round.
    testsupport::clearSettings();
}

} // namespace

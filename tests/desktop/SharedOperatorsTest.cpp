#include "SystemDialogsSupport.h"
#include "desktop/fSysUser.h"
#include "desktop/sAddUser.h"
#include "desktop/sCngCZY.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <filesystem>

namespace {

using testsupport::ScriptedSeams;

// Workstation A is the program (rSysUser read at its login); workstation B deletes and adds operators meanwhile.
class SharedOperatorsFixture : public SystemDialogFixture
{
protected:
    void SetUp() override
    {
        SystemDialogFixture::SetUp();
        loggedIn(QStringLiteral("管理员"));
    }
    // Workstation B, in a process of its own, deletes the operator name.
    void deleteElsewhere(const QString &name)
    {
        testsupport::SecondProcess b(QStringLiteral("DeleteOperatorElsewhere"),
            { { QStringLiteral("KARDU_OPERATORS_FILE"), path }, { QStringLiteral("KARDU_DELETED_OPERATOR"), name } });
        ASSERT_TRUE(b.waitUntilReady()) << b.output().toStdString();
        EXPECT_EQ(b.finish(), 0) << b.output().toStdString();
    }
    static QStringList items(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // A message box runs its own event loop: so does this one, as the operator reads it.
    static void answerLikeAMessageBox(ScriptedSeams &seams)
    {
        seams.onMessage = [](const Seams::MessageRequest &) {
            QCoreApplication::processEvents();
            return int(Seams::Ok);
        };
    }
    // The operator moves the closed list down to the name with the arrow key, as a pick by hand.
    static void pickByKey(QComboBox *box, const QString &name)
    {
        const int target = box->findText(name);
        ASSERT_GE(target, 0);
        box->setFocus();
        while (box->currentIndex() < target) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &down);
        }
    }
};

TEST_F(SharedOperatorsFixture, ListsFillWithEveryOperatorStillThere)
{
    ScriptedSeams seams;
    deleteElsewhere(QStringLiteral("张三"));
    {
        fSysUser rights;
        EXPECT_EQ(items(rights.cboSysUser), QStringList({ "管理员", "李四", "赵六" }));
    }
    sCngCZY change(main.get());
    EXPECT_EQ(items(change.CboCaoYuoYuan), QStringList({ "管理员", "李四", "赵六" }));
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(SharedOperatorsFixture, AnOperatorAddedAfterADeletionIsListedOnce)
{
    ScriptedSeams seams;
    deleteElsewhere(QStringLiteral("赵六"));
    fSysUser rights;
    sAddUser add(&rights, &rights);
    add.TxtUser->setText(QStringLiteral("孙七"));
    add.txtPWD->setText(QStringLiteral("sq"));
    add.txtPWD2->setText(QStringLiteral("sq"));
    add.CmdAdd->click();
    rights.fillNames();
    EXPECT_EQ(items(rights.cboSysUser), QStringList({ "管理员", "张三", "李四", "孙七" }));
}

TEST_F(SharedOperatorsFixture, ChoosingAnOperatorDeletedMeanwhileWarnsOnce)
{
    {
        ScriptedSeams seams;
        answerLikeAMessageBox(seams);
        fSysUser rights;
        rights.show();
        deleteElsewhere(QStringLiteral("李四"));
        pickByKey(rights.cboSysUser, QStringLiteral("李四"));
        EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("该操作员已被删除!") });
        EXPECT_EQ(seams.beeps, 1);
        // The operator just reported deleted is offered no more; the others stay.
        EXPECT_EQ(items(rights.cboSysUser), QStringList({ "管理员", "张三", "赵六" }));
    }
    {
        ScriptedSeams seams;
        answerLikeAMessageBox(seams);
        sCngCZY change(main.get());
        change.show();
        deleteElsewhere(QStringLiteral("赵六"));
        pickByKey(change.CboCaoYuoYuan, QStringLiteral("赵六"));
        EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("操作员 '赵六'已被删除!") });
        EXPECT_FALSE(change.CmdOk->isEnabled());
        // The walk of the list goes on past the deleted row to the operators after it.
        EXPECT_EQ(items(change.CboCaoYuoYuan).size(), 3);
    }
}

// A right ticked, or the own password changed, for an operator another workstation deleted meanwhile.
TEST_F(SharedOperatorsFixture, ChangingAnOperatorDeletedMeanwhileSaysHeIsDeleted)
{
    {
        ScriptedSeams seams;
        fSysUser rights;
        pickByKey(rights.cboSysUser, QStringLiteral("李四"));
        ASSERT_TRUE(rights.rights[0]->isEnabled());
        deleteElsewhere(QStringLiteral("李四"));
        // The operator ticks the box with the mouse, on its square.
        QCheckBox *box = rights.rights[0];
        QStyleOptionButton option;
        option.initFrom(box);
        QTest::mouseClick(
            box, Qt::LeftButton, {}, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
        EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("该操作员已被删除!") });
        EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
        EXPECT_EQ(seams.beeps, 1);
        EXPECT_FALSE(rights.cmdDel->isEnabled());
        for (QCheckBox *box : rights.rights)
            EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(rights.cboSysUser->findText(QStringLiteral("李四")), -1);
    }
    {
        ScriptedSeams seams;
        loggedIn(QStringLiteral("赵六"));
        deleteElsewhere(QStringLiteral("赵六"));
        seams.inputs = { { true, QStringLiteral("new") }, { true, QStringLiteral("new") } };
        main->menuItem(QStringLiteral("mnuChangId"))->trigger();
        EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("该操作员已被删除!") });
        EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
        EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM SysUser WHERE Name = '赵六'")).toInt(), 0);
    }
}

// The data file was replaced under the workstation: the operators are not "deleted", the file is another one, and
// the operator is told so.
TEST_F(SharedOperatorsFixture, ChoosingAnOperatorOnAReplacedFileSaysTheFileWasReplaced)
{
    ScriptedSeams seams;
    fSysUser rights;
    rights.show();
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    pickByKey(rights.cboSysUser, QStringLiteral("李四"));
    // Each operator passed on the way down is looked up, and each look-up says why it found nobody.
    ASSERT_FALSE(seams.messages.isEmpty());
    for (const auto &m : std::as_const(seams.messages))
        EXPECT_TRUE(m.prompt.contains(QStringLiteral("已被替换、移走或删除"))) << m.prompt.toStdString();
    EXPECT_EQ(seams.beeps, 0);
}

// The same for the change of operator: an operator looked up on a replaced file is not reported deleted.
TEST_F(SharedOperatorsFixture, ChangingOperatorOnAReplacedFileSaysTheFileWasReplaced)
{
    ScriptedSeams seams;
    sCngCZY change(main.get());
    change.show();
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    pickByKey(change.CboCaoYuoYuan, QStringLiteral("赵六"));
    ASSERT_FALSE(seams.messages.isEmpty());
    for (const auto &m : std::as_const(seams.messages)) {
        EXPECT_TRUE(m.prompt.contains(QStringLiteral("已被替换、移走或删除"))) << m.prompt.toStdString();
        EXPECT_FALSE(m.prompt.contains(QStringLiteral("已被删除!"))) << m.prompt.toStdString();
    }
    EXPECT_FALSE(change.CmdOk->isEnabled());
}

} // namespace

// Workstation B deletes 张三 and adds 王五, who takes 张三's row id, in a transaction it commits only while A's
// write for 张三 waits for the file: A's delete, right or password never lands on 王五.
TEST_F(SharedOperatorsFixture, AWriteForAnOperatorNeverLandsOnTheNewcomerWhoGotHisRowId)
{
    enum class Act { Delete, Right, Password };
    struct Case
    {
        const char *name;
        Act act;
        QStringList prompts;
    };
    const QString gone = QStringLiteral("该操作员已被删除!");
    const Case cases[] = {
        { "delete", Act::Delete, { QStringLiteral("是否真的删除 '张三'?") } },
        { "right", Act::Right, { gone } },
        { "password", Act::Password, { gone } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        ScriptedSeams seams;
        auto rights = std::make_unique<fSysUser>();
        rights->show();
        if (c.act == Act::Password) {
            loggedIn(QStringLiteral("张三"));
            seams.inputs = { { true, QStringLiteral("new") }, { true, QStringLiteral("new") } };
        } else {
            pickByKey(rights->cboSysUser, QStringLiteral("张三"));
            ASSERT_TRUE(rights->cmdDel->isEnabled());
            seams.answers << Seams::Yes;
        }
        const qint64 rowid
            = dbData->scalar(QStringLiteral("SELECT rowid FROM SysUser WHERE Name = '张三'")).toLongLong();
        testsupport::SecondProcess b(QStringLiteral("ReplaceOperatorElsewhere"),
            { { QStringLiteral("KARDU_OPERATORS_FILE"), path }, { QStringLiteral("KARDU_REPLACED_OPERATOR"), "张三" },
                { QStringLiteral("KARDU_NEWCOMER"), "王五" } });
        ASSERT_TRUE(b.waitUntilReady()) << b.output().toStdString();
        // B commits once A's write has begun to wait for the file.
        bool toldToCommit = false;
        engine::setLockWaitNotice(50);
        engine::setLockWaitObserver([&](bool waiting) {
            if (waiting && !toldToCommit) {
                toldToCommit = true;
                b.letGo();
            }
        });
        if (c.act == Act::Delete) {
            QTest::mouseClick(rights->cmdDel, Qt::LeftButton);
        } else if (c.act == Act::Right) {
            // The operator ticks the box with the mouse, on its square.
            QCheckBox *box = rights->rights[0];
            QStyleOptionButton option;
            option.initFrom(box);
            QTest::mouseClick(box, Qt::LeftButton, {},
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
        } else {
            main->menuItem(QStringLiteral("mnuChangId"))->trigger();
        }
        engine::setLockWaitObserver({});
        engine::setLockWaitNotice(1000);
        EXPECT_TRUE(toldToCommit) << "the write never waited for B's transaction";
        EXPECT_EQ(b.finish(), 0) << b.output().toStdString();
        EXPECT_EQ(seams.prompts(), c.prompts);
        // 王五 stands in 张三's row as B wrote him: no right, no password.
        EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT Name || '/' || IFNULL(PWD, 'null') || '/' || 用户管理 FROM SysUser "
                                                "WHERE rowid = ?"),
                      { rowid })
                      .toString(),
            QStringLiteral("王五/null/0"));
    }
}

// Workstation B of the tests above: deletes one operator and lets the test go on once the deletion is committed.
TEST(ChildProcess, DeleteOperatorElsewhere)
{
    const QString path = qEnvironmentVariable("KARDU_OPERATORS_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of the operators tests";
    auto db = engine::Database::open(path, databasePassword());
    ASSERT_EQ(
        db->execute(QStringLiteral("DELETE FROM SysUser WHERE Name = ?"), { qEnvironmentVariable("KARDU_DELETED_OPERATOR") }),
        1);
    testsupport::readyAndWait();
    db->close();
}

// Workstation B of the test above: in one transaction deletes an operator and adds a newcomer under the same row id,
// says so, and commits when the test lets it go (while the test's own delete waits for the file).
TEST(ChildProcess, ReplaceOperatorElsewhere)
{
    const QString path = qEnvironmentVariable("KARDU_OPERATORS_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of the operators tests";
    auto db = engine::Database::open(path, databasePassword());
    db->beginTrans();
    const QVariant rowid = db->scalar(
        QStringLiteral("SELECT rowid FROM SysUser WHERE Name = ?"), { qEnvironmentVariable("KARDU_REPLACED_OPERATOR") });
    ASSERT_EQ(db->execute(QStringLiteral("DELETE FROM SysUser WHERE rowid = ?"), { rowid }), 1);
    db->execute(QStringLiteral("INSERT INTO SysUser (rowid, Name) VALUES (?, ?)"),
        { rowid, qEnvironmentVariable("KARDU_NEWCOMER") });
    testsupport::readyAndWait();
    db->commitTrans();
    testsupport::readyAndWait();
    db->close();
}

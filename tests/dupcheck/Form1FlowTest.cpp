#include "DorvaneFixture.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace dorvanetest;

namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString engineDescription(const QString &path, const QString &password)
{
    try {
        engine::Database::open(path, password, engine::OpenMode::ReadOnly);
    } catch (const engine::EngineError &e) {
        return e.description();
    }
    return QString();
}

} // namespace

TEST_F(DorvaneTest, ShowsTheCaptionsAndControlsOfItsWindow)
{
    Form1 form;
    EXPECT_EQ(form.windowTitle(), QString("Tesmarin"));
    EXPECT_EQ(form.Label2->text(), QString("数据路径："));
    EXPECT_EQ(form.Label3->text(), QString("密码："));
    EXPECT_EQ(form.Label4->text(), QString("要检查哪个表："));
    EXPECT_EQ(form.Label1->text(), QString("要检查找表哪一项:"));
    EXPECT_EQ(form.cmdOpen->text(), QString("打开"));
    EXPECT_EQ(form.cmdFind->text(), QString("检查"));
    EXPECT_TRUE(form.cmdFind->isDefault());
    EXPECT_EQ(form.txtCanShu->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form.cboTable->isEditable());
    EXPECT_FALSE(form.cboField->isEditable());
    EXPECT_FALSE(form.List1->isSortingEnabled());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(DorvaneTest, OpenListsTheTablesAndOpenAgainListsThemTwice)
{
    const QString path = testsupport::makeTestDataFile();
    const QStringList tables
        = engine::Database::open(path, deliveredPassword(), engine::OpenMode::ReadOnly)->tableNames();
    ASSERT_FALSE(tables.isEmpty());

    Form1 form;
    form.txtpath->setText(path);
    form.cmdOpen->click();
    EXPECT_EQ(form.windowTitle(), QString("已打开数据库!"));
    QStringList shown;
    for (int i = 0; i < form.cboTable->count(); ++i)
        shown << form.cboTable->itemText(i);
    EXPECT_EQ(shown, tables);
    EXPECT_EQ(form.cboTable->currentText(), QString()) << "no table is chosen until the user picks one";

    form.cmdOpen->click();
    EXPECT_EQ(form.cboTable->count(), 2 * tables.size());
}

TEST_F(DorvaneTest, ChangingThePathEmptiesBothListsAndNothingElse)
{
    const QString path
        = dataFileWithTable("CREATE TABLE t (v TEXT)", "INSERT INTO t (v) VALUES (?)", { { "a" }, { "a" } });
    Form1 form;
    runCheck(form, path, "t", "v");
    ASSERT_GT(form.cboField->count(), 0);
    const auto snapshot = form.rSource;

    form.txtpath->setText(path + "x");
    EXPECT_EQ(form.cboTable->count(), 0);
    EXPECT_EQ(form.cboField->count(), 0);
    EXPECT_EQ(form.List1->count(), 1) << "the result list stays";
    EXPECT_EQ(form.rSource, snapshot);
    EXPECT_TRUE(form.dbSource);
}

TEST_F(DorvaneTest, AWrongPasswordFailsAtOpenWithTheEnginesDescription)
{
    const QString path = testsupport::makeTestDataFile();
    const QString expected = engineDescription(path, "wrong");
    ASSERT_FALSE(expected.isEmpty());

    Form1 form;
    form.txtpath->setText(path);
    form.txtCanShu->setText("wrong");
    form.cmdOpen_Click();
    EXPECT_EQ(form.windowTitle(), expected);
    EXPECT_NE(form.windowTitle(), QString("已打开数据库!"));
    EXPECT_EQ(form.cboTable->count(), 0);
    EXPECT_FALSE(form.dbSource);

    // After a good Open, a failing one leaves the tables and the open file as they were.
    form.txtCanShu->setText(deliveredPassword());
    form.cmdOpen_Click();
    const int listedTables = form.cboTable->count();
    const auto opened = form.dbSource;
    form.txtCanShu->setText("wrong");
    form.cmdOpen_Click();
    EXPECT_EQ(form.windowTitle(), expected);
    EXPECT_EQ(form.cboTable->count(), listedTables);
    EXPECT_EQ(form.dbSource, opened);
}

TEST_F(DorvaneTest, AMissingFileFailsAtOpenWithTheEnginesDescription)
{
    const QString path = testsupport::newTempDir() + "/none.dat";
    const QString expected = engineDescription(path, deliveredPassword());
    ASSERT_FALSE(expected.isEmpty());
    Form1 form;
    form.txtpath->setText(path);
    form.cmdOpen_Click();
    EXPECT_EQ(form.windowTitle(), expected);
    EXPECT_FALSE(QFile::exists(path)) << "Open must not create a file";
}

TEST_F(DorvaneTest, OpensReadOnlyAndLeavesTheFileUntouched)
{
    const QString path
        = dataFileWithTable("CREATE TABLE t (v TEXT)", "INSERT INTO t (v) VALUES (?)", { { "a" }, { "a" } });
    const QByteArray before = fileHash(path);
    {
        Form1 form;
        EXPECT_EQ(runCheck(form, path, "t", "v"), QStringList { "a" });
        ASSERT_TRUE(form.dbSource);
        EXPECT_THROW(form.dbSource->execute("INSERT INTO t (v) VALUES (?)", { "b" }), engine::EngineError);
    }
    EXPECT_EQ(fileHash(path), before);
}

TEST_F(DorvaneTest, HoldsNoLockThatKeepsAWriterWaiting)
{
    const QString path
        = dataFileWithTable("CREATE TABLE t (v TEXT)", "INSERT INTO t (v) VALUES (?)", { { "a" }, { "b" }, { "a" } });
    Form1 form;
    EXPECT_EQ(runCheck(form, path, "t", "v"), QStringList { "a" });

    // The window now waits with the file open and a table chosen: the main program must still write.
    auto writer = engine::Database::open(path, deliveredPassword(), engine::OpenMode::Shared);
    {
        engine::Transaction tx(*writer);
        writer->execute("INSERT INTO t (v) VALUES (?)", { "b" });
        writer->execute("INSERT INTO 区域 (区域) VALUES (?)", { "新区" });
        EXPECT_NO_THROW(tx.commit());
    }

    // A check reads the snapshot taken when the table was chosen ...
    form.cmdFind_Click();
    EXPECT_EQ(listed(form.List1), QStringList { "a" });
    // ... and the writer can go on while the check's result is on screen.
    EXPECT_NO_THROW(writer->execute("INSERT INTO t (v) VALUES (?)", { "a" }));

    // Choosing the table again takes a new snapshot.
    ASSERT_TRUE(choose(form.cboTable, "t"));
    ASSERT_TRUE(choose(form.cboField, "v"));
    form.cmdFind_Click();
    EXPECT_EQ(listed(form.List1), (QStringList { "a", "b", "a" }));
    EXPECT_NO_THROW(writer->execute("DELETE FROM t"));
}

TEST_F(DorvaneTest, TableAndFieldNamesAreQuotedAsIdentifiers)
{
    const QString table = R"(odd "name"; select)";
    const QString field = R"(v "w" from)";
    const QString path = dataFileWithTable(QString("CREATE TABLE %1 (%2 TEXT, other TEXT)")
                                               .arg(engine::quoteIdentifier(table), engine::quoteIdentifier(field)),
        QString("INSERT INTO %1 (%2) VALUES (?)").arg(engine::quoteIdentifier(table), engine::quoteIdentifier(field)),
        { { "p" }, { "q" }, { "P" } });
    Form1 form;
    EXPECT_EQ(runCheck(form, path, table, field), QStringList { "P" });
    EXPECT_EQ(form.windowTitle(), QString("已完成检查: 共有1项重复值!"));
}

TEST_F(DorvaneTest, ChoosingATableListsItsFieldsWithoutChoosingOne)
{
    const QString path
        = dataFileWithTable("CREATE TABLE t (a TEXT, b TEXT, c TEXT)", "INSERT INTO t (a) VALUES (?)", { { "x" } });
    Form1 form;
    form.txtpath->setText(path);
    form.cmdOpen_Click();
    ASSERT_TRUE(choose(form.cboTable, "t"));
    EXPECT_EQ(form.windowTitle(), QString("已找开表,并向列表加载数据"));
    ASSERT_EQ(form.cboField->count(), 3);
    EXPECT_EQ(form.cboField->itemText(0), QString("a"));
    EXPECT_EQ(form.cboField->itemText(2), QString("c"));
    EXPECT_EQ(form.cboField->currentText(), QString());
}

TEST_F(DorvaneTest, ScrollingTheTableListReloadsTheFieldsAndClearsTheChosenField)
{
    const QString path
        = dataFileWithTable("CREATE TABLE t (a TEXT, b TEXT)", "INSERT INTO t (a) VALUES (?)", { { "x" } });
    Form1 form;
    runCheck(form, path, "t", "b");
    ASSERT_EQ(form.cboField->currentText(), QString("b"));
    form.cboTable_Scroll();
    EXPECT_EQ(form.cboField->count(), 2);
    EXPECT_EQ(form.cboField->currentText(), QString());
}

TEST_F(DorvaneTest, ATableThatCannotBeOpenedShowsTheErrorAndLeavesTheFieldListEmpty)
{
    const QString path = dataFileWithTable("CREATE TABLE t (a TEXT)", "INSERT INTO t (a) VALUES (?)", { { "x" } });
    Form1 form;
    form.txtpath->setText(path);
    form.cmdOpen_Click();
    ASSERT_TRUE(choose(form.cboTable, "t"));
    ASSERT_EQ(form.cboField->count(), 1);

    auto writer = engine::Database::open(path, deliveredPassword());
    writer->execute("DROP TABLE t");
    writer->close();

    ASSERT_TRUE(choose(form.cboTable, "t"));
    EXPECT_EQ(form.cboField->count(), 0);
    EXPECT_NE(form.windowTitle(), QString("已找开表,并向列表加载数据"));
    EXPECT_FALSE(form.windowTitle().isEmpty());
}

TEST_F(DorvaneTest, CheckWithNothingOpenRunsOpenAndFocusesTheTableList)
{
    const QString path = testsupport::makeTestDataFile();
    Form1 form;
    form.txtpath->setText(path);
    form.cmdFind_Click();
    EXPECT_EQ(form.windowTitle(), QString("已打开数据库!"));
    const int tables = form.cboTable->count();
    EXPECT_GT(tables, 0);
    EXPECT_EQ(form.cboTable->currentText(), QString());
    EXPECT_EQ(form.focusWidget(), form.cboTable);
    EXPECT_EQ(form.List1->count(), 0);

    // With tables listed but none chosen, Check only moves the focus: it does not open again.
    form.cboField->setFocus();
    form.cmdFind_Click();
    EXPECT_EQ(form.cboTable->count(), tables);
    EXPECT_EQ(form.focusWidget(), form.cboTable);
}

TEST_F(DorvaneTest, CheckWithATableButNoFieldOnlyFocusesTheFieldList)
{
    const QString path
        = dataFileWithTable("CREATE TABLE t (v TEXT)", "INSERT INTO t (v) VALUES (?)", { { "a" }, { "a" } });
    Form1 form;
    form.txtpath->setText(path);
    form.cmdOpen_Click();
    ASSERT_TRUE(choose(form.cboTable, "t"));
    form.cmdFind_Click();
    EXPECT_EQ(form.focusWidget(), form.cboField);
    EXPECT_EQ(form.windowTitle(), QString("已找开表,并向列表加载数据"));
    EXPECT_EQ(form.List1->count(), 0);
    EXPECT_FALSE(form.cSeen.has_value());
}

TEST_F(DorvaneTest, EnterPressesCheckAndEscapeDoesNotCloseTheWindow)
{
    const QString path
        = dataFileWithTable("CREATE TABLE t (v TEXT)", "INSERT INTO t (v) VALUES (?)", { { "a" }, { "a" } });
    Form1 form;
    form.show();
    form.txtpath->setText(path);
    form.cmdOpen_Click();
    ASSERT_TRUE(choose(form.cboTable, "t"));
    ASSERT_TRUE(choose(form.cboField, "v"));

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_EQ(listed(form.List1), QStringList { "a" });

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_TRUE(form.isVisible());
    form.hide();
}

// Files no read-only open can use: the caption says why in Chinese, and the file stays as it was.
TEST_F(DorvaneTest, AFileLeftByACrashedWriterOrAnEmptyFileIsRefusedUntouched)
{
    struct Case
    {
        QString path;
        QString said;
    };
    const QList<Case> cases {
        { testsupport::makeCrashedWriterFile(), QStringLiteral("须先用 kardu 打开一次") },
        { testsupport::makeEmptyFile(), QStringLiteral("空文件") },
    };
    for (const Case &c : cases) {
        ASSERT_FALSE(c.path.isEmpty());
        const QByteArray before = fileHash(c.path);
        Form1 form;
        form.txtpath->setText(c.path);
        form.cmdOpen->click();
        EXPECT_TRUE(form.windowTitle().contains(c.said)) << form.windowTitle().toStdString();
        EXPECT_FALSE(form.windowTitle().contains(QStringLiteral("readonly")));
        EXPECT_FALSE(form.dbSource);
        EXPECT_EQ(fileHash(c.path), before);
    }
}


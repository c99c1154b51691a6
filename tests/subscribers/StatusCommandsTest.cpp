/*
 * Runs the status commands by name against a fake list window that logs the calls it gets, and
 * checks the log, the recordset handed over and the messages shown. A listing that works sets the
 * title, fills, shows and then adds the subtotal row. One that fails returns false, leaves the
 * window untouched and gives one message. The statistics command answers with a message instead of
 * a list.
 */
#include "FakeListWindow.h"
#include "desktop/Commands.h"
#include "subscribers/SubscriberListCommands.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>

// The status list commands end in the general list window; today is 2026-12-17.
class StatusCommandsTest : public ListWindowFixture
{
protected:
    void SetUp() override
    {
        ListWindowFixture::SetUp();
        installSubscriberListCommands();
    }
    void TearDown() override
    {
        Commands::clear();
        ListWindowFixture::TearDown();
    }
    // The rows sit around the borders of the lists: A2 and A7 end today, A3 ended yesterday, A5
    // has neither balance nor end date, and A6 is suspended but has credit.
    void addStatusRows()
    {
        const QDate today(2026, 12, 17);
        addRow({ { "编号", "A1" }, { "计费状态", true }, { "当前余额", 100.0 }, { "终止日期", QDate(2026, 12, 31) } });
        addRow({ { "编号", "A2" }, { "计费状态", true }, { "当前余额", 0.0 }, { "终止日期", today } });
        addRow({ { "编号", "A3" }, { "计费状态", true }, { "当前余额", -30.0 }, { "终止日期", QDate(2026, 12, 16) } });
        addRow({ { "编号", "A4" }, { "计费状态", false }, { "当前余额", -20.0 }, { "终止日期", QDate(2026, 11, 1) } });
        addRow({ { "编号", "A5" }, { "计费状态", true }, { "当前余额", QVariant() }, { "终止日期", QVariant() } });
        addRow({ { "编号", "A6" }, { "计费状态", false }, { "当前余额", 0.01 }, { "终止日期", QDate(2027, 1, 1) } });
        addRow({ { "编号", "A7" }, { "计费状态", true }, { "当前余额", 50.0 }, { "终止日期", today } });
    }
};

TEST_F(StatusCommandsTest, CommandsShowTheListThenItsSubtotalRow)
{
    addStatusRows();
    struct Case
    {
        const char *command;
        QString title;
        QStringList rows;
    };
    // The arrears and paid lists go by end date here: A3 and A4 ended before today, A1 and A6 end
    // later. A2 and A7 end today and A5 has no date, so they are in neither. mnuUserT and mnuUserW
    // give the same list.
    const QList<Case> cases { { "mnuNoStop", "未报停用户资料", { "A1", "A2", "A3", "A5", "A7" } },
        { "mnuStopCalc", "报停用户资料", { "A4", "A6" } }, { "mnuUserT", "欠费用户", { "A3", "A4" } },
        { "mnuUserW", "欠费用户", { "A3", "A4" } }, { "mnuUserY", "已交费用户", { "A1", "A6" } } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // The fake window serves all five commands, so its log starts empty for each.
        window.calls.clear();
        EXPECT_TRUE(Commands::run(QString::fromLatin1(c.command)));
        // The order matters: the subtotal row is added last, once the list is filled and shown.
        EXPECT_EQ(window.calls, QStringList({ "setStitle:" + c.title, "doFill:" + c.title, "show", "TongJi" }));
        ASSERT_TRUE(window.rFill);
        QStringList rows;
        // The recordset may have been read already, so the walk starts from its first row.
        for (window.rFill->moveFirst(); !window.rFill->eof(); window.rFill->moveNext())
            rows << window.rFill->value(QStringLiteral("编号")).toString();
        // Sorted before comparing, so the test asks for no particular row order.
        EXPECT_EQ(sorted(rows), c.rows);
        // Every field of 用户资料 is listed.
        EXPECT_EQ(window.rFill->fieldCount(), dbData->fields(QStringLiteral("用户资料")).size());
    }
}

TEST_F(StatusCommandsTest, AFailedListingAddsNoSubtotalRow)
{
    CloseDataFile(); // the query cannot be opened
    window.calls.clear();
    EXPECT_FALSE(Commands::run(QStringLiteral("mnuUserT")));
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(seams.messages.size(), 1); // the error reporter
    // Opened again so that the test leaves an open data file behind, as it found it.
    ASSERT_TRUE(testsupport::openAsDataFile(path));
}

TEST_F(StatusCommandsTest, StatisticsOfAnEmptyRegister)
{
    EXPECT_TRUE(Commands::run(QStringLiteral("mnuUserTongJI")));
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, int(Seams::Information));
    // With no rows the sums must read 0 rather than blank.
    EXPECT_EQ(seams.messages[0].prompt,
        QStringLiteral("登记用户数:0户;\n未交费用户:0户\n已交费用户:0户\n欠费用户数:0户\n\n用户当前余额合计:0元;\n"
                       "已交用户余额合计:0元;\n欠费金额合计:    0元."));
    // Without a data file nothing can be counted: the operator is told why instead of reading zeros.
    CloseDataFile();
    // The earlier message is still in the log, so the failure is the second one, and it must not
    // carry the statistics text.
    EXPECT_FALSE(Commands::run(QStringLiteral("mnuUserTongJI")));
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_FALSE(seams.messages[1].prompt.contains(QStringLiteral("登记用户数")));
    EXPECT_EQ(seams.messages[1].icon, int(Seams::Exclamation));
    ASSERT_TRUE(testsupport::openAsDataFile(path));
}

// The data file was replaced under this workstation (restored or compacted elsewhere, or copied over by hand): the
// statistics and the lists say so through the error reporter, never figures or rows of the old file as fact.
TEST_F(StatusCommandsTest, OnAReplacedFileTheStatisticsAndListsSaySoInsteadOfFigures)
{
    addStatusRows();
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    // The rename puts the copy under the data file's path while the open connection still belongs
    // to the file that was there before.
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    for (const char *command : { "mnuUserTongJI", "mnuNoStop", "mnuStopCalc", "mnuUserT", "mnuUserW", "mnuUserY" }) {
        SCOPED_TRACE(command);
        seams.messages.clear();
        window.calls.clear();
        EXPECT_FALSE(Commands::run(QString::fromLatin1(command)));
        // Asserted rather than expected, because the checks below index the first message.
        ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
        EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")))
            << seams.messages[0].prompt.toStdString();
        EXPECT_EQ(seams.messages[0].icon, int(Seams::Exclamation));
        EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(',').toStdString();
    }
}

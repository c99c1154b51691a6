/*
 * Checks the charge statistics at two levels: the date presets and the sums that Build and Sum
 * read from the data file, and the fRPDangBanToravex dialog that runs on top of them. Each fixture
 * test starts from the same five charges, three of them inside December 2026, so the expected
 * figures recur from test to test. Output is caught before it reaches a screen or printer: record
 * lists end in a fake list window, tables in a recorder and messages in scripted seams. These
 * catchers are installed in SetUp, before a dialog is loaded.
 */
#include "charging/ChargeStatistics.h"
#include "ChargeWindowFakes.h"
#include "DataFileFixture.h"
#include "TestSupport.h"
#include "charging/fRPDangBanToravex.h"
#include "core/Globals.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace ChargeStatistics;

namespace {

// Left-out time parts are zero, so a bare date means midnight, which is still a date with a time.
// Rows without a time are made by passing a QDate instead.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

TEST(ChargePresetTest, PresetsCoverMonthQuarterAndYear)
{
    const Period custom { at(2026, 5, 15, 8), at(2026, 5, 15, 9) };
    struct Case
    {
        Preset preset;
        QDate today;
        QDateTime start, end;
    };
    // The quarter cases include the first day (1 January) and the last day (30 September) of a
    // quarter, where an off-by-one in the month arithmetic would show. February 2028 needs the
    // leap day as its end. Custom must hand back the given period whatever today is.
    const Case cases[] = {
        { ThisQuarter, QDate(2026, 5, 15), at(2026, 4, 1), at(2026, 6, 30, 23, 59, 59) },
        { ThisQuarter, QDate(2026, 11, 15), at(2026, 10, 1), at(2026, 12, 31, 23, 59, 59) },
        { ThisQuarter, QDate(2026, 1, 1), at(2026, 1, 1), at(2026, 3, 31, 23, 59, 59) },
        { ThisQuarter, QDate(2026, 9, 30), at(2026, 7, 1), at(2026, 9, 30, 23, 59, 59) },
        { ThisMonth, QDate(2028, 2, 10), at(2028, 2, 1), at(2028, 2, 29, 23, 59, 59) },
        { ThisMonth, QDate(2026, 12, 31), at(2026, 12, 1), at(2026, 12, 31, 23, 59, 59) },
        { ThisYear, QDate(2026, 7, 4), at(2026, 1, 1), at(2026, 12, 31, 23, 59, 59) },
        { Custom, QDate(2026, 7, 4), custom.start, custom.end },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " preset " + std::to_string(c.preset));
        const Period p = PresetPeriod(c.preset, c.today, custom);
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.end, c.end);
    }
}

class ChargeStatisticsTest : public testsupport::DataFileFixture
{
protected:
    void SetUp() override
    {
        // A failed base SetUp has to stop here, because the inserts below need the open data file.
        ASSERT_NO_FATAL_FAILURE(DataFileFixture::SetUp());
        sOperator = QStringLiteral("管理员");
        // The clock lies in December 2026, so choosing Options[1] in the dialog gives the same
        // month as period, and the dialog tests can expect the same sums as the direct calls.
        seams.clock = QDateTime(QDate(2026, 12, 17), QTime(15, 42, 31));
        for (const char *name : { "O'Neil", "王五" })
            dbData->execute("INSERT INTO SysUser (Name, PWD) VALUES (?, '')", { QString::fromUtf8(name) });
        // A user without a name must not turn up as an operator: neither the statistics rows nor
        // the dialog's list expect an entry for it.
        dbData->execute("INSERT INTO SysUser (Name, PWD) VALUES (NULL, '')");
        // December: the administrator twice (one row on the end day without a time), O'Neil once with a Null
        // discount; 0.1 + 0.2 must add up to 0.30 exactly.
        charge("R1", "管理员", at(2026, 12, 1), 0.1, 1.25);
        charge("R2", "管理员", QDate(2026, 12, 31), 0.2, 0.5);
        charge("R3", "O'Neil", at(2026, 12, 5, 10, 30), 100, QVariant());
        charge("R4", "管理员", at(2026, 11, 30, 23, 59, 59), 7, 0); // before the period
        charge("R5", "O'Neil", at(2027, 1, 1), 9, 0); // after it
        period = { at(2026, 12, 1), at(2026, 12, 31, 23, 59, 59) };
        list.install();
        // The hook keeps a pointer to the member printed, so TearDown has to clear it before the
        // fixture is destroyed.
        installTableRecorder(&printed);
    }
    void TearDown() override
    {
        // Tests leave the dialog they loaded to this line. Where the dialog has already unloaded
        // itself, or none was loaded, instance() is null and the delete does nothing.
        delete fRPDangBanToravex::instance();
        ListOutput::setHooks({});
        DataFileFixture::TearDown();
    }
    void charge(
        const char *receipt, const char *op, const QVariant &when, const QVariant &paid, const QVariant &discount)
    {
        // Values are bound, so the quote in O'Neil needs no escaping. The list follows the column
        // order, with the date after both amounts, unlike the parameters of charge.
        dbData->execute(QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 优惠金额, 收费日期, 操作员) "
                                       "VALUES (?, '0001', ?, ?, ?, ?)"),
            { QString::fromUtf8(receipt), paid, discount, when, QString::fromUtf8(op) });
    }
    // Cuts the flat cell list into rows of six columns: 24 cells give 4 rows. An incomplete row at
    // the end is dropped silently, so a changed column count has to be caught by the check on
    // headers.
    QList<QStringList> rows(const QVariantList &cells)
    {
        QList<QStringList> out;
        for (int i = 0; i + 6 <= cells.size(); i += 6) {
            QStringList r;
            for (int j = 0; j < 6; ++j)
                r << cells[i + j].toString();
            out << r;
        }
        return out;
    }
    fRPDangBanToravex *load()
    {
        auto *d = new fRPDangBanToravex;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(d->Form_Load());
        d->Form_Activate();
        return d;
    }

    Period period;
    testsupport::ScriptedSeams seams;
    FakeListWindow list;
    PrintedTable printed;
};

TEST_F(ChargeStatisticsTest, TotalsPerOperatorAndForAll)
{
    // An empty operator name asks for one row per listed name plus the closing row for all.
    const Table t = Build(*dbData, period, QString(), OperatorNames(*dbData));
    EXPECT_EQ(t.headers.size(), 6);
    const QString p = QStringLiteral("26年12月01日至26年12月31日");
    EXPECT_EQ(rows(t.cells),
        (QList<QStringList> {
            { "管理员", p, "2", "0.30", "1.75", "操作员收费记录" },
            { "O'Neil", p, "1", "100.00", "0.00", "操作员收费记录" },
            { "王五", p, "0", "0.00", "0.00", "操作员收费记录" },
            { "所有操作员", p, "3", "100.30", "1.75", "所有操作员收费记录" },
        }));
}

TEST_F(ChargeStatisticsTest, TheTotalCountsChargesOfDeletedOperatorsAndOfNone)
{
    const QList<QStringList> before = rows(Build(*dbData, period, QString(), OperatorNames(*dbData)).cells);
    charge("R6", "赵六", at(2026, 12, 6), 20, 1); // an operator deleted since
    // Inserted directly because charge takes the operator as text and cannot store a Null. With R6
    // the total goes from 3 charges to 5, from 100.30 to 150.30 paid and from 1.75 to 4.75
    // discount.
    dbData->execute(QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 优惠金额, 收费日期, 操作员) "
                                   "VALUES ('R7', '0001', 30, 2, ?, NULL)"),
        { at(2026, 12, 7) });
    const QList<QStringList> after = rows(Build(*dbData, period, QString(), OperatorNames(*dbData)).cells);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.mid(0, after.size() - 1), before.mid(0, before.size() - 1)) << "the operators' rows stay";
    EXPECT_EQ(after.last().mid(2, 3), (QStringList { "5", "150.30", "4.75" }));
}

TEST_F(ChargeStatisticsTest, OneOperatorWithAQuoteInTheName)
{
    // With a name given, the result is that operator's row alone, without a closing total, and the
    // list of names may be empty.
    const Table t = Build(*dbData, period, QStringLiteral("O'Neil"), {});
    EXPECT_FALSE(t.empty);
    ASSERT_EQ(rows(t.cells).size(), 1);
    EXPECT_EQ(rows(t.cells)[0][0], QStringLiteral("O'Neil"));
    EXPECT_EQ(rows(t.cells)[0][2], QStringLiteral("1"));
    EXPECT_EQ(rows(t.cells)[0][5], QStringLiteral("按操作员统计收费记录"));
    EXPECT_TRUE(Build(*dbData, period, QStringLiteral("王五"), {}).empty);
    // A name that reads as SQL is only a name.
    EXPECT_TRUE(Build(*dbData, period, QStringLiteral("x' OR '1'='1"), {}).empty);
}

TEST_F(ChargeStatisticsTest, PeriodEndsAtTheMinuteAndTakesDateOnlyRowsOfBothEnds)
{
    charge("R6", "管理员", at(2026, 12, 31, 23, 59, 30), 1, 0); // within the last minute, past 23:59:00
    charge("R7", "管理员", QDate(2026, 12, 1), 1, 0);
    // The period's end of 23:59:59 is cut to 23:59:00, which leaves out R6 at 23:59:30. R2 and R7
    // carry no time and still count on the last and the first day.
    EXPECT_EQ(Sum(*dbData, period, QStringLiteral("管理员")).count, 3); // R1, R2, R7
}

TEST_F(ChargeStatisticsTest, DialogStartsTodayAndPresetsMoveThePickers)
{
    fRPDangBanToravex *d = load();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("收费记录表"));
    QStringList items;
    for (int i = 0; i < d->cbo->count(); ++i)
        items << d->cbo->itemText(i);
    EXPECT_EQ(items, (QStringList { "管理员", "O'Neil", "王五", "所有操作员" }));
    EXPECT_TRUE(d->operatorText().isEmpty());
    EXPECT_EQ(d->dtpTimeStart->dateTime(), at(2026, 12, 17));
    EXPECT_EQ(d->dtpEnd->dateTime(), at(2026, 12, 17, 15, 42, 31)); // the query drops the seconds

    d->Options[2]->click();
    EXPECT_EQ(d->dtpTimeStart->dateTime(), at(2026, 10, 1));
    EXPECT_EQ(d->dtpEnd->dateTime(), at(2026, 12, 31, 23, 59, 59));
    // The preset itself has just written to both pickers. That must not pass for a change by the
    // user, or the choice would jump to Options[0] at once.
    EXPECT_TRUE(d->Options[2]->isChecked());
    // A change by the user is a period of its own.
    d->dtpEnd->setDateTime(at(2026, 12, 20));
    EXPECT_TRUE(d->Options[0]->isChecked());
}

namespace {
// The data file replaced under its name, as a restore or compaction elsewhere, or a copy by hand, does it.
void replaceUnderIt(const QString &path)
{
    // The copy lies in the same directory because a rename cannot cross file systems.
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    std::filesystem::rename(copy.toStdString(), path.toStdString());
}
} // namespace

// The data file was replaced under the workstation: the totals and the record list say so instead of showing no
// charges, and nothing is previewed or listed.
TEST_F(ChargeStatisticsTest, OnAReplacedFileTheTotalsAndRecordsSaySo)
{
    fRPDangBanToravex *d = load();
    d->show();
    d->Options[1]->click();
    d->cbo->setCurrentIndex(d->cbo->findText(QStringLiteral("所有操作员")));
    // Replaced only after the dialog has loaded and the choices are made, so that the first click
    // on a button is what meets the new file.
    replaceUnderIt(path);
    QTest::mouseClick(d->cmdTongJi, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")));
    EXPECT_EQ(printed.calls, 0);

    // Cleared so that the count of one below belongs to the second button alone.
    seams.messages.clear();
    QTest::mouseClick(d->cmdOk, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")));
    EXPECT_FALSE(list.shown);
    EXPECT_TRUE(list.titles.isEmpty()) << "no list is retitled for records that were not listed";
}

TEST_F(ChargeStatisticsTest, RecordsGoToTheListWindowAndTheDialogStaysLoaded)
{
    fRPDangBanToravex *d = load();
    d->Options[1]->click();
    d->cmdOk->click();
    ASSERT_TRUE(list.shown);
    // The list gets two titles: the operator's, which stands while it is filled, and the final one
    // afterwards. countTitle holds the first; with no operator chosen the name after the colon is
    // empty.
    EXPECT_EQ(list.countTitle, QStringLiteral("操作员："));
    EXPECT_EQ(list.titles.last(), QStringLiteral("收费记录明细表"));
    EXPECT_EQ(list.shown->recordCount(), 3);
    EXPECT_EQ(fRPDangBanToravex::instance(), d);
    EXPECT_FALSE(d->isVisible());

    // The hidden dialog is used again without a new load, and its period still applies: only R3 is
    // O'Neil's in December.
    d->cbo->setCurrentIndex(d->cbo->findText(QStringLiteral("O'Neil")));
    d->cmdOk->click();
    EXPECT_EQ(list.countTitle, QStringLiteral("操作员：O'Neil"));
    EXPECT_EQ(list.shown->recordCount(), 1);
}

TEST_F(ChargeStatisticsTest, StatisticsPreviewTheTableAndUnloadTheDialog)
{
    fRPDangBanToravex *d = load();
    d->Options[1]->click();
    d->cbo->setCurrentIndex(d->cbo->findText(QStringLiteral("所有操作员")));
    d->cmdTongJi->click();
    EXPECT_EQ(printed.calls, 1);
    EXPECT_TRUE(printed.preview);
    EXPECT_EQ(printed.title, QStringLiteral("收费统计表"));
    EXPECT_EQ(printed.kind, 1);
    EXPECT_EQ(rows(printed.cells).size(), 4);
    EXPECT_EQ(rows(printed.cells).last()[3], QStringLiteral("100.30"));
    // No event loop runs in the test, so the dialog's deferred deletion has to be delivered by
    // hand. After this line d points to a deleted object and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fRPDangBanToravex::instance(), nullptr);
}

TEST_F(ChargeStatisticsTest, OneOperatorWithoutChargesShowsAMessageAndStaysOpen)
{
    fRPDangBanToravex *d = load();
    // Shown first, as the closing check that the dialog is still visible would otherwise fail from
    // the start.
    d->show();
    d->Options[1]->click();
    d->cbo->setCurrentIndex(d->cbo->findText(QStringLiteral("王五")));
    d->cmdTongJi->click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("没有收费资料!"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(printed.calls, 0);
    EXPECT_TRUE(d->isVisible());
}

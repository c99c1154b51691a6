// A payment lands on the subscriber the cashier confirmed, or nowhere; a paid-until date typed by hand is stored only
// on the figures it was decided on. The other workstation is a process of its own that renumbers, deletes and
// re-adds, or pays, between the window's read and the confirmation, or between the confirmation and the save.
#include "DesktopTestSupport.h"
#include "PayFixture.h"
#include "charging/fPay.h"
#include "core/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class PaymentIdentityTest : public PayWindowFixture
{
protected:
    fPay *open()
    {
        fPay *w = fPay::Open();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    // The number as an input method commits it, then Enter.
    void lookup(fPay *w, const QString &text)
    {
        ASSERT_EQ(QApplication::focusWidget(), w->txtBanHao);
        testsupport::commitText(w->txtBanHao, text);
        ASSERT_EQ(w->txtBanHao->text(), text);
        QTest::keyClick(w->txtBanHao, Qt::Key_Return);
    }
    // The cashier's press of 收 费 O: each takes the payment a step on (months, the amount handed over, the save).
    void pay(fPay *w) { QTest::mouseClick(w->cmdPay, Qt::LeftButton); }
    // Enter in the box with the focus, which does what 收 费 O does.
    void enter(fPay *w) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    // The fee kind picked in its list with the arrow keys.
    void chooseFeeKind(fPay *w, const QString &kind)
    {
        for (int i = 0; i < w->cboLei->count() && w->cboLei->currentText() != kind; ++i)
            QTest::keyClick(w->cboLei, Qt::Key_Down);
        ASSERT_EQ(w->cboLei->currentText(), kind);
    }
    // 月租至 typed after the months: Tab on into the date box, whose year comes first, then the digits.
    void typePaidUntil(fPay *w, const QDate &date)
    {
        ASSERT_EQ(QApplication::focusWidget(), w->txtMonth);
        QTest::keyClick(w->txtMonth, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w->DtpEnd);
        ASSERT_EQ(w->DtpEnd->currentSection(), QDateTimeEdit::YearSection);
        QTest::keyClicks(w->DtpEnd, date.toString(QStringLiteral("yyyyMMdd")));
        ASSERT_EQ(w->DtpEnd->date(), date);
    }
    // The other workstation runs the statements (separated by ";") in one transaction and ends.
    void otherStationRuns(const QString &statements)
    {
        testsupport::SecondProcess station(QStringLiteral("PayStation"),
            { { QStringLiteral("KARDU_PAY_STATION_FILE"), path },
                { QStringLiteral("KARDU_PAY_STATION_SQL"), statements } });
        ASSERT_EQ(station.finish(), 0) << station.output().toStdString();
    }
    // Every subscriber as stored: number name balance paid-until late-fee.
    QStringList subscribers()
    {
        QStringList out;
        auto rs = dbData->openRecordset("SELECT 编号, 名称, 当前余额, 终止日期, 滞纳金 FROM 用户资料 ORDER BY rowid",
            engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            out << QStringList { rs->value(0).toString(), rs->value(1).toString(),
                Money::fromVariant(rs->value(2)).toPlainString(), rs->value(3).toDate().toString(Qt::ISODate),
                Money::fromVariant(rs->value(4)).toPlainString() }
                       .join(' ');
        return out;
    }
    QStringList prompts() const { return seams->prompts(); }
};

struct Renumbering
{
    const char *name;
    const char *sql;
    QString said;
};

const QString kNotSaved = QStringLiteral("，本次收费没有保存，用户资料也未改变！请重新读入用户，核对后再收费。");

const Renumbering kActs[] = {
    // 0003 → 0099 and 0004 → 0003 in the words: A001 → A099, B001 → A001.
    { "renumberedAndItsNumberGivenToAnother",
        "UPDATE 用户资料 SET 编号 = 'A099' WHERE 编号 = 'A001'; UPDATE 用户资料 SET 编号 = 'A001' WHERE 编号 = 'B001'",
        "确认收费的用户 'A001 张三' 的编号已被其他工作站改为 'A099'，编号 'A001' 现在是用户 '李四' 的编号"
            + kNotSaved },
    { "deletedAndAnotherAddedUnderItsNumberAndRowId",
        "DELETE FROM 用户资料 WHERE 编号 = 'A001';"
        "INSERT INTO 用户资料 (rowid, 编号, 名称, 月租, 当前余额, 滞纳金, 终止日期, 计费状态) "
        "VALUES (1, 'A001', '王五', 100, 0, 5, '2008-05-15', 1)",
        "确认收费的用户 'A001 张三' 的资料已被其他工作站修改，编号 'A001' 现在是用户 '王五' 的编号" + kNotSaved },
    { "deleted", "DELETE FROM 用户资料 WHERE 编号 = 'A001'",
        "确认收费的用户 'A001 张三' 已被其他工作站删除" + kNotSaved },
};

TEST_F(PaymentIdentityTest, APaymentLandsOnTheSubscriberConfirmedOrNowhere)
{
    for (const bool rent : { true, false }) {
        for (const bool afterTheConfirmation : { false, true }) {
            for (const Renumbering &act : kActs) {
                SCOPED_TRACE(std::string(act.name) + (rent ? " rent" : " 迁移费")
                    + (afterTheConfirmation ? " between the confirmation and the save" : " before the confirmation"));
                TearDown();
                SetUp();
                ASSERT_EQ(dbData->scalar("SELECT rowid FROM 用户资料 WHERE 编号 = 'A001'").toLongLong(), 1);
                Subscriber other;
                other.number = "B001";
                other.name = "李四";
                addSubscriber(other);
                fPay *w = open();
                lookup(w, "A001");
                if (!rent) {
                    ASSERT_NO_FATAL_FAILURE(chooseFeeKind(w, "迁移费"));
                }
                // The subscribers as the other workstation leaves them.
                QStringList after;
                seams->onMessage = [&](const Seams::MessageRequest &r) {
                    if (afterTheConfirmation && r.prompt.startsWith(kConfirmPrefix)) {
                        otherStationRuns(QString::fromUtf8(act.sql));
                        after = subscribers();
                    }
                    return int(r.buttons == Seams::YesNo ? Seams::Yes : Seams::Ok);
                };
                if (!afterTheConfirmation) {
                    otherStationRuns(QString::fromUtf8(act.sql));
                    after = subscribers();
                }
                for (int i = 0; i < 4; ++i)
                    pay(w);
                EXPECT_EQ(prompts().last(), act.said);
                EXPECT_EQ(prompts().size(), afterTheConfirmation ? 2 : 1) << prompts().join('|').toStdString();
                EXPECT_EQ(chargeRows(), 0);
                ASSERT_FALSE(after.isEmpty());
                EXPECT_EQ(subscribers(), after);
                // Nothing to take money for until the number is looked up again.
                EXPECT_TRUE(w->lblName->text().isEmpty());
                EXPECT_FALSE(w->cmdPay->isEnabled());
                w->close();
            }
        }
    }
}

TEST_F(PaymentIdentityTest, APaymentElsewhereLeavesTheSubscriberTheOneConfirmed)
{
    // Another cashier's payment, or the monthly deduction, changes only what payments change.
    fPay *w = open();
    lookup(w, "A001");
    otherStationRuns(
        "UPDATE 用户资料 SET 当前余额 = 40, 优惠金额 = 1, 滞纳金 = 0, 终止日期 = '2008-06-30' WHERE 编号 = "
        "'A001'");
    seams->answers = { Seams::Yes, Seams::No };
    for (int i = 0; i < 4; ++i)
        enter(w);
    EXPECT_EQ(chargeRows(), 1);
    EXPECT_EQ(subscribers(), QStringList { "A001 张三 640 2008-12-31 0" });
}

// Cashier A loads A001 for 6 months and types 月租至 2010-03-03; another workstation pays 6 months (stored
// 2008-11-30, balance 10.5) before A's confirmation, or between it and A's save.
TEST_F(PaymentIdentityTest, ATypedPaidUntilIsStoredOnlyOnTheFiguresItWasDecidedOn)
{
    const QString told
        = "用户 'A001 张三' 的资料在本窗口读入之后已被其他工作站改变（可能有其他收费同时进行）：服务期限由 2008年05月 "
          "变为 2008年11月，余额由 0 变为 10.5。\n您输入的“月租至”（2010年03月）是按原来的数据定的，本次收费没有保存！"
          "请按现在的数据重新确定“月租至”后再收费。";
    for (const bool afterTheConfirmation : { false, true }) {
        SCOPED_TRACE(afterTheConfirmation ? "between the confirmation and the save" : "before the confirmation");
        TearDown();
        SetUp();
        fPay *w = open();
        lookup(w, "A001");
        pay(w);
        pay(w);
        ASSERT_NO_FATAL_FAILURE(typePaidUntil(w, QDate(2010, 3, 3)));
        pay(w);
        bool paid = false;
        seams->onMessage = [&](const Seams::MessageRequest &r) {
            if (afterTheConfirmation && !paid && r.prompt.startsWith(kConfirmPrefix)) {
                paid = true;
                payFromAnotherWorkstation("A001", "6");
            }
            return int(r.buttons == Seams::YesNo ? Seams::Yes : Seams::Ok);
        };
        if (!afterTheConfirmation)
            payFromAnotherWorkstation("A001", "6");
        pay(w);
        EXPECT_EQ(prompts().last(), told);
        // Nothing of this payment stored: the other's payment stands as it was stored.
        EXPECT_EQ(chargeRows(), 1);
        EXPECT_EQ(subscribers(), QStringList { "A001 张三 10.5 2008-11-30 0" });
        EXPECT_EQ(w->lblYuE->text(), "10.50");
        EXPECT_EQ(w->DtpEnd->date(), QDate(2010, 3, 3)) << "the date typed stays to be decided on again";

        // Decided again on the figures now: stored as typed.
        seams->messages.clear();
        seams->onMessage = nullptr;
        seams->answers = { Seams::Yes, Seams::No };
        pay(w);
        EXPECT_EQ(prompts(),
            QStringList({ kConfirmPrefix + "2010年03月， 余额为：610.5\n收费用户：A001 张三", kPrintOffer }));
        EXPECT_EQ(chargeRows(), 2);
        EXPECT_EQ(subscribers(), QStringList { "A001 张三 610.5 2010-03-03 0" });
        w->close();
    }
}

TEST_F(PaymentIdentityTest, WithoutTheConfirmationTheSaveItselfRefuses)
{
    SaveSetting("System", "ReReadMony", "False");
    fPay *w = open();
    lookup(w, "A001");
    enter(w);
    enter(w);
    ASSERT_NO_FATAL_FAILURE(typePaidUntil(w, QDate(2010, 3, 3)));
    payFromAnotherWorkstation("A001", "6");
    enter(w);
    enter(w);
    ASSERT_FALSE(prompts().isEmpty());
    EXPECT_TRUE(prompts().last().startsWith("用户 'A001 张三' 的资料在本窗口读入之后已被其他工作站改变"))
        << prompts().last().toStdString();
    EXPECT_EQ(chargeRows(), 1);
    seams->messages.clear();
    seams->answers = { Seams::No };
    enter(w);
    EXPECT_EQ(chargeRows(), 2);
    EXPECT_EQ(subscribers(), QStringList { "A001 张三 610.5 2010-03-03 0" });
    // The next payment: Enter in the number box looks the subscriber up again and walks to the amount handed over;
    // a renumber before the save: the save names the subscriber and stores nothing.
    ASSERT_EQ(QApplication::focusWidget(), w->txtBanHao);
    for (int i = 0; i < 4; ++i)
        enter(w);
    ASSERT_EQ(QApplication::focusWidget(), w->txtJiaoLai);
    otherStationRuns("UPDATE 用户资料 SET 编号 = 'A002' WHERE 编号 = 'A001'");
    seams->messages.clear();
    enter(w);
    ASSERT_EQ(prompts().size(), 1) << prompts().join('|').toStdString();
    EXPECT_EQ(prompts().last(), "确认收费的用户 'A001 张三' 的编号已被其他工作站改为 'A002'" + kNotSaved);
    EXPECT_EQ(chargeRows(), 2);
}

// The other workstation of the tests above.
TEST(ChildProcess, PayStation)
{
    const QString path = qEnvironmentVariable("KARDU_PAY_STATION_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    auto db = engine::Database::open(path, databasePassword());
    engine::Transaction tx(*db);
    for (const QString &statement : qEnvironmentVariable("KARDU_PAY_STATION_SQL").split(';', Qt::SkipEmptyParts))
        ASSERT_NO_THROW(db->execute(statement)) << statement.toStdString();
    tx.commit();
    db->close();
}

} // namespace

// A work order begun for a subscriber is saved although another workstation took a payment for that subscriber or
// ran the monthly deduction between the lookup and the save: those change only the payment fields, which the order
// neither shows nor writes as read. A resumption computes its period from the balance as it stands at the save.
// The other workstation is a process of its own running the real payment or deduction.
#include "DesktopTestSupport.h"
#include "PayFixture.h"
#include "charging/MonthlyDeduction.h"
#include "core/Settings.h"
#include "subscribers/fPaiGongDan.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class WorkOrderAfterPaymentTest : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        seams->clock = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
        dbData->execute("UPDATE System SET Month = 2611");
        dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES ('个人')");
        fPaiGongDan::chooseSubscriber = nullptr;
    }
    void TearDown() override
    {
        if (w) {
            w->cmdCancel_Click();
            delete w;
        }
        PayFixture::TearDown();
    }
    QWidget *focused() const { return QApplication::focusWidget(); }
    void enter() { QTest::keyClick(focused(), Qt::Key_Return); }
    // Enter until the focus reaches box (at most n times).
    void walkTo(QWidget *box, int n = 30)
    {
        for (int i = 0; i < n && !box->isAncestorOf(focused()) && focused() != box; ++i)
            enter();
        ASSERT_TRUE(focused() == box || box->isAncestorOf(focused()))
            << (focused() ? focused()->objectName().toStdString() : "nothing");
    }
    // A new order for number, its business type chosen with the arrow keys, walked to its last stop.
    void beginOrder(const QString &number, const QString &businessType)
    {
        w = fPaiGongDan::Open();
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::mouseClick(w->CmdNew, Qt::LeftButton);
        ASSERT_EQ(focused(), w->txtLiuShuiHao);
        testsupport::commitText(w->txtLiuShuiHao, number);
        enter();
        ASSERT_TRUE(w->subscriberFound());
        ASSERT_NO_FATAL_FAILURE(walkTo(w->cboLeiXing));
        for (int i = 0; i < 6 && w->cboLeiXing->currentText() != businessType; ++i)
            QTest::keyClick(w->cboLeiXing, Qt::Key_Down);
        ASSERT_EQ(w->cboLeiXing->currentText(), businessType);
        ASSERT_NO_FATAL_FAILURE(walkTo(w->txtBeiZhu));
        if (WorkOrder::isMoveType(businessType)) {
            w->txtNewName->setFocus();
            w->txtNewName->selectAll();
            testsupport::commitText(w->txtNewName, QStringLiteral("王五"));
            w->txtBeiZhu->setFocus();
        }
    }
    QString row(const QString &number)
    {
        auto rs = dbData->openRecordset("SELECT 名称, 当前余额, 优惠金额, 终止日期, 滞纳金, 计费状态 FROM 用户资料 "
                                        "WHERE 编号 = ?",
            engine::RecordsetType::Snapshot, { number });
        if (rs->eof())
            return {};
        return QStringList { rs->value(0).toString(), Money::fromVariant(rs->value(1)).toPlainString(),
            Money::fromVariant(rs->value(2)).toPlainString(), rs->value(3).toDate().toString(Qt::ISODate),
            Money::fromVariant(rs->value(4)).toPlainString(), rs->value(5).toBool() ? "计费" : "报停" }
            .join(' ');
    }
    void deductFromAnotherWorkstation()
    {
        testsupport::SecondProcess station(
            QStringLiteral("DeductAtAnotherStation"), { { QStringLiteral("KARDU_DEDUCT_AT_FILE"), path } });
        ASSERT_EQ(station.finish(), 0) << station.output().toStdString();
    }

    QPointer<fPaiGongDan> w;
};

struct Case
{
    const char *name;
    const char *businessType;
    bool billed; // the subscriber's billing state before the order
    bool payment; // the other workstation pays; else it deducts the month
    const char *after; // 名称 当前余额 优惠金额 终止日期 滞纳金 计费状态
};

TEST_F(WorkOrderAfterPaymentTest, AnOrderIsSavedAfterAPaymentOrTheDeductionElsewhere)
{
    const Case cases[] = {
        // 140 on the account would give one month; 150.5, after the payment of 10.5, gives two.
        { "resumption after a payment", "复机", false, true, "张三 150.5 0.5 2027-02-28 0 计费" },
        { "suspension after a payment", "报停", true, true, "张三 150.5 0.5 2008-06-30 0 报停" },
        { "suspension after the deduction", "报停", true, false, "张三 40 0 2008-05-15 5 报停" },
        { "transfer after a payment", "转户", true, true, "王五 150.5 0.5 2008-06-30 0 计费" },
        { "transfer after the deduction", "转户", true, false, "王五 40 0 2008-05-15 5 计费" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        addA001(); // rent 100, late fee 5, paid until 2008-05-15
        dbData->execute("UPDATE 用户资料 SET 当前余额 = 140, 计费状态 = ? WHERE 编号 = 'A001'", { c.billed });
        ASSERT_NO_FATAL_FAILURE(beginOrder("A001", QString::fromUtf8(c.businessType)));
        if (c.payment) {
            ASSERT_NO_FATAL_FAILURE(payFromAnotherWorkstation("A001", "1"));
        } else {
            ASSERT_NO_FATAL_FAILURE(deductFromAnotherWorkstation());
            ASSERT_EQ(dbData->scalar("SELECT Month FROM System").toInt(), 2612);
        }
        seams->messages.clear();
        seams->onMessage
            = [](const Seams::MessageRequest &r) { return int(r.buttons == Seams::YesNo ? Seams::No : Seams::Ok); };
        enter();
        seams->onMessage = nullptr;
        for (const QString &prompt : seams->prompts())
            EXPECT_FALSE(prompt.contains(QStringLiteral("工单没有保存"))) << prompt.toStdString();
        EXPECT_EQ(dbData
                      ->scalar("SELECT COUNT(*) FROM 工程申请 WHERE 编号 = 'A001' AND 业务类型 = ?",
                          { QString::fromUtf8(c.businessType) })
                      .toInt(),
            1);
        EXPECT_EQ(row("A001").toStdString(), c.after);
        EXPECT_NE(GetSetting("System", "PaiGongDanNum", "none"), "none");
    }
}

// The other workstation of the test above: the monthly deduction of December 2026, run and committed.
TEST(ChildProcess, DeductAtAnotherStation)
{
    const QString path = qEnvironmentVariable("KARDU_DEDUCT_AT_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    testsupport::ScriptedSeams seams;
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    MonthlyDeduction deduction;
    EXPECT_TRUE(deduction.run(QDate(2026, 12, 17))) << seams.prompts().join('\n').toStdString();
    CloseDataFile();
}

} // namespace

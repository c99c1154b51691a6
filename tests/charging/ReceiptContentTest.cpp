#include "charging/ReceiptContent.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "printing/PrintOutput.h"
#include "printing/basPrintTv.h"
#include "printing/fPrint.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using ReceiptContent::PayValues;

PayValues rentPayment()
{
    PayValues v;
    v.banHao = QStringLiteral("A001");
    v.name = QStringLiteral("张三");
    v.payNum = QStringLiteral("0000002");
    v.address = QStringLiteral("东街1号");
    v.leiXing = QStringLiteral("个人");
    v.dianHua = QStringLiteral("5551234");
    v.shiJiao = QStringLiteral("615");
    v.beiZhu = QStringLiteral("备注");
    v.operatorName = QStringLiteral("管理员");
    v.feeKind = QStringLiteral("月租费");
    v.yueZu = QStringLiteral("100");
    v.month = QStringLiteral("6");
    v.periodBase = QDate(2008, 5, 15);
    v.xnj = QStringLiteral("5");
    v.youHui = QStringLiteral("10");
    v.addFeeName = QStringLiteral("安装费");
    v.addFei = QStringLiteral("20");
    return v;
}

QStringList texts(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &v : items)
        out << v.toString();
    return out;
}

class ReceiptContentTest : public ::testing::Test
{
protected:
    void SetUp() override { testsupport::clearSettings(); }
    testsupport::ScriptedSeams seams;
};

TEST_F(ReceiptContentTest, RentWithEveryLine)
{
    const QStringList items = texts(ReceiptContent::Build(rentPayment(), 0));
    const QStringList expected { "A001", "张三", "0000002", "东街1号", "个人", "5551234", "陆佰壹拾伍元整", "615.00",
        "备注", "管理员", "月租费(2008.06.01-2008.11.30)", "600.00", "滞纳金", "5.00", "优惠金额", "-10", "安装费",
        "20.00" };
    EXPECT_EQ(items, expected);
}

TEST_F(ReceiptContentTest, RentLineIsTheRentTimesTheMonthsWhileTheTotalIsTheRoundedAmountCollected)
{
    PayValues v = rentPayment();
    v.yueZu = "33.33";
    v.month = "3";
    v.xnj = "0";
    v.youHui = "";
    v.addFeeName = "";
    v.addFei = "";
    v.shiJiao = "100";
    const QStringList items = texts(ReceiptContent::Build(v, 0));
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[7], "100.00");
    EXPECT_EQ(items[6], "壹佰元整");
    EXPECT_EQ(items[10], "月租费(2008.06.01-2008.08.31)");
    EXPECT_EQ(items[11], "99.99");
}

TEST_F(ReceiptContentTest, NoRentLineWhenTheRentIsZero)
{
    PayValues v = rentPayment();
    v.yueZu = "0";
    v.youHui = "";
    v.addFei = "";
    v.shiJiao = "5";
    const QStringList items = texts(ReceiptContent::Build(v, 0));
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[10], "滞纳金");
    EXPECT_EQ(items[11], "5.00");
}

TEST_F(ReceiptContentTest, OneTimeFeeShowsTheAmountCollectedAsShownAndTheDiscount)
{
    PayValues v = rentPayment();
    v.feeKind = "迁移费";
    v.yueZu = "50";
    v.month = "1";
    v.xnj = "0";
    v.youHui = "5";
    v.shiJiao = "45";
    const QStringList items = texts(ReceiptContent::Build(v, 0));
    ASSERT_EQ(items.size(), 14);
    EXPECT_EQ(items[7], "45.00");
    EXPECT_EQ(items[10], "迁移费");
    EXPECT_EQ(items[11], "45") << "the amount collected is not reformatted";
    EXPECT_EQ(items[12], "优惠金额");
    EXPECT_EQ(items[13], "-5");
}

TEST_F(ReceiptContentTest, PrePrintedFormatNamesTheRentLineWithoutAPeriod)
{
    SaveSetting("System", "收费单格式", "1-Velsor格式");
    ASSERT_EQ(ReceiptContent::ReceiptFormat(), 1);
    EXPECT_EQ(ReceiptContent::ReceiptMode(ReceiptContent::ReceiptFormat()), 31);
    const QStringList items = texts(ReceiptContent::Build(rentPayment(), 1));
    EXPECT_EQ(items[10], "网络使用费：");
    EXPECT_EQ(items[11], "600.00");

    SaveSetting("System", "收费单格式", "0-缺省格式");
    EXPECT_EQ(ReceiptContent::ReceiptMode(ReceiptContent::ReceiptFormat()), 30);
    testsupport::clearSettings();
    EXPECT_EQ(ReceiptContent::ReceiptMode(ReceiptContent::ReceiptFormat()), 30);
}

TEST_F(ReceiptContentTest, PeriodFollowsTheBaseAndTheMonths)
{
    // An empty paid-until date: the base is today (17 December 2026 here).
    EXPECT_EQ(ReceiptContent::RentPeriodText(QDate(), "6"), "(2027.01.01-2027.06.30)");
    EXPECT_EQ(ReceiptContent::RentPeriodText(QDate(2008, 12, 1), "12"), "(2009.01.01-2009.12.31)");
    // The month sum rounds halves to even: May + 1.5 ends in July, May + 2.5 too.
    EXPECT_EQ(ReceiptContent::RentPeriodText(QDate(2008, 5, 20), "1.5"), "(2008.06.01-2008.07.31)");
    EXPECT_EQ(ReceiptContent::RentPeriodText(QDate(2008, 5, 20), "2.5"), "(2008.06.01-2008.07.31)");
    PayValues v = rentPayment();
    v.periodBase = QDate();
    EXPECT_EQ(texts(ReceiptContent::Build(v, 0))[10], "月租费(2027.01.01-2027.06.30)");
}

class ReceiptPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        seams = std::make_unique<testsupport::ScriptedSeams>();
        ASSERT_TRUE(testsupport::openAsDataFile(testsupport::makeTestDataFile()));
        sOperator = QStringLiteral("管理员");
    }
    void TearDown() override
    {
        if (fPrint *w = fPrint::Instance())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseDataFile();
        seams.reset();
    }
    std::unique_ptr<testsupport::ScriptedSeams> seams;
};

TEST_F(ReceiptPrintTest, WithoutThePrintRightNothingIsPrinted)
{
    dbData->execute("UPDATE SysUser SET 打印权限 = ? WHERE Name = ?", { false, sOperator });
    EXPECT_FALSE(ReceiptContent::PrintPay(rentPayment(), false));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].prompt, "对不起，您无'打印权限'权限!请通过管理员为您设置该权限!");
    EXPECT_EQ(seams->beeps, 1);
    EXPECT_TRUE(seams->fileRequests.isEmpty());
    EXPECT_FALSE(ReceiptContent::PrintPay(rentPayment(), true));
    EXPECT_EQ(fPrint::Instance(), nullptr);
}

TEST_F(ReceiptPrintTest, PrintingSendsTheReceiptAndTheSetupOpensThePreviewOnIt)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    const QString pdf = testsupport::newTempDir() + "/receipt.pdf";
    seams->files << pdf;
    EXPECT_TRUE(ReceiptContent::PrintPay(rentPayment(), false));
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->prompts().join("|").toStdString();
    EXPECT_TRUE(QFile::exists(pdf));

    SaveSetting("System", "收费单格式", "1-Velsor格式");
    EXPECT_TRUE(ReceiptContent::PrintPay(rentPayment(), true));
    ASSERT_NE(fPrint::Instance(), nullptr);
    EXPECT_EQ(basPrintTv::iPrintMode, 31);
    ASSERT_EQ(basPrintTv::cPrintContent.size(), 18);
    EXPECT_EQ(basPrintTv::cPrintContent[10].toString(), "网络使用费：");
}

} // namespace

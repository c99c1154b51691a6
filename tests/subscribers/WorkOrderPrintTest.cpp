/*
 * Checks how a work order becomes printed output. The WorkOrderContentTest cases call Build and
 * the mode functions directly and compare the eighteen-item list they return. The
 * WorkOrderPrintTest cases go through doPrint, whose second argument chooses between printing
 * (false) and the setup preview (true), and look at the basPrintTv globals, the fPrint window and
 * the requests recorded by ScriptedSeams. The print format comes from stored settings and the
 * print right from the SysUser table, so tests change those before calling.
 */
#include "subscribers/WorkOrderPrint.h"
#include "SubscriberFixture.h"
#include "core/Seams.h"
#include "printing/PrintOutput.h"
#include "printing/WorkOrderLayout.h"
#include "printing/basPrintTv.h"
#include "printing/fPrint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Fills every box with a different text, so that a value landing in the wrong place of the list
// shows up as a mismatch. Only the business type varies between callers.
WorkOrderValues order(const QString &businessType)
{
    WorkOrderValues v;
    v.businessType = businessType;
    v.subscriberType = QStringLiteral("企业专线");
    v.orderNumber = QStringLiteral("0000015");
    v.subscriberNumber = QStringLiteral("A0042");
    v.newSubscriberType = QStringLiteral("网吧专线");
    v.name = QStringLiteral("张三网吧");
    v.unit = QStringLiteral("星光公司");
    v.ipAddress = QStringLiteral("10.0.0.8");
    v.contact = QStringLiteral("李四");
    v.phone = QStringLiteral("6612345");
    v.remark = QStringLiteral("加急");
    v.address = QStringLiteral("东街1号");
    v.newAddress = QStringLiteral("西街2号");
    v.newName = QStringLiteral("王五网吧");
    v.newIpAddress = QStringLiteral("10.0.0.9");
    v.newPhone = QStringLiteral("6654321");
    v.acceptanceDate = QDate(2008, 5, 25);
    v.appointmentDate = QDate(2008, 5, 26);
    return v;
}

TEST(WorkOrderContentTest, AnOpeningListsEighteenValuesWithTheInstallAddressAndOneTerminal)
{
    // The print date is passed in instead of read from the clock. It comes back as item 16, after
    // the acceptance and appointment dates.
    const QVariantList items = WorkOrderPrint::Build(order(QStringLiteral("开户")), QDate(2026, 12, 17));
    const QVariantList expected { QStringLiteral("开户"), QStringLiteral("企业专线"), QStringLiteral("0000015"),
        QStringLiteral("A0042"), QStringLiteral("网吧专线"), QStringLiteral("张三网吧"), QStringLiteral("星光公司"),
        QStringLiteral("10.0.0.8"), QStringLiteral("李四"), QStringLiteral("6612345"), QStringLiteral("加急"),
        QStringLiteral("安装地址:东街1号"), QStringLiteral("终端数量: 1"), QDate(2008, 5, 25), QDate(2008, 5, 26),
        QDate(2026, 12, 17), QString(), QString() };
    ASSERT_EQ(items.size(), 18);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(items[i], expected[i]) << "item " << i + 1;
        // QVariant can compare equal across some types, so the type is checked separately from the
        // value.
        EXPECT_EQ(items[i].typeId(), expected[i].typeId()) << "item " << i + 1; // dates stay dates
    }
}

TEST(WorkOrderContentTest, TheAddressLinesFollowTheBusinessType)
{
    struct Case
    {
        const char *type, *line12, *line13;
    };
    // Only 迁户 and 转户 print the old and new address. The other types here, the empty one included,
    // print the install address and a fixed terminal count, although the order has a new address
    // filled in.
    const Case cases[] = {
        { "开户", "安装地址:东街1号", "终端数量: 1" },
        { "迁户", "原终端地址:东街1号", "新终端地址:西街2号" },
        { "转户", "原终端地址:东街1号", "新终端地址:西街2号" },
        { "复机", "安装地址:东街1号", "终端数量: 1" },
        { "报停", "安装地址:东街1号", "终端数量: 1" },
        { "", "安装地址:东街1号", "终端数量: 1" },
    };
    for (const Case &c : cases) {
        const QVariantList items = WorkOrderPrint::Build(order(QString::fromUtf8(c.type)), QDate(2026, 12, 17));
        ASSERT_EQ(items.size(), 18) << c.type;
        EXPECT_EQ(items[0].toString(), QString::fromUtf8(c.type));
        EXPECT_EQ(items[11].toString(), QString::fromUtf8(c.line12)) << c.type;
        EXPECT_EQ(items[12].toString(), QString::fromUtf8(c.line13)) << c.type;
        // The new name, IP and phone are printed on neither form.
        for (const QVariant &item : items)
            for (const char *absent : { "王五网吧", "10.0.0.9", "6654321" })
                EXPECT_NE(item.toString(), QString::fromUtf8(absent)) << c.type;
    }
}

TEST(WorkOrderContentTest, EmptyBoxesGiveEmptyValues)
{
    // A default order has no business type, so it takes the install-address form: the label is
    // printed with nothing after it, and the terminal count stays 1.
    WorkOrderValues v;
    const QVariantList items = WorkOrderPrint::Build(v, QDate(2026, 12, 17));
    ASSERT_EQ(items.size(), 18);
    EXPECT_EQ(items[6].toString(), QString()); // no work unit stored with the order
    EXPECT_EQ(items[11].toString(), QStringLiteral("安装地址:"));
    EXPECT_EQ(items[12].toString(), QStringLiteral("终端数量: 1"));
}

// The format is the number at the start of the stored text: "1-增…" gives 1 and so mode 41, while
// "0-缺省格式" gives mode 40. A missing setting and a text without a leading number also end in mode
// 40.
TEST(WorkOrderContentTest, TheConstructionFormatChoosesModeFortyOne)
{
    testsupport::clearSettings();
    EXPECT_EQ(WorkOrderPrint::PrintMode(WorkOrderPrint::ConstructionFormat()), 40);
    SaveSetting("System", "施工单格式", "0-缺省格式");
    EXPECT_EQ(WorkOrderPrint::PrintMode(WorkOrderPrint::ConstructionFormat()), 40);
    SaveSetting("System", "施工单格式", "1-增‘IP-网关-DNS-MAC’字样格式");
    EXPECT_EQ(WorkOrderPrint::ConstructionFormat(), 1);
    EXPECT_EQ(WorkOrderPrint::PrintMode(WorkOrderPrint::ConstructionFormat()), 41);
    SaveSetting("System", "施工单格式", "格式");
    EXPECT_EQ(WorkOrderPrint::PrintMode(WorkOrderPrint::ConstructionFormat()), 40);
    // Settings outlive the test, and this one has no fixture to clear them, so it leaves none
    // behind.
    testsupport::clearSettings();
}

class WorkOrderPrintTest : public SubscriberFixture
{
protected:
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        seams = std::make_unique<testsupport::ScriptedSeams>();
        sOperator = QStringLiteral("管理员");
    }
    void TearDown() override
    {
        // The preview is closed before its posted deletion is flushed and before the order window
        // values are emptied, so nothing of this test's order is left for the next one.
        if (fPrint *w = fPrint::Instance())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        basPrintTv::SetOrderWindow({}, {});
        seams.reset();
        SubscriberFixture::TearDown();
    }
    // Where a printed order goes when the machine has no printer.
    QString expectPdf()
    {
        // The path is queued as the answer to the next file request. A new directory for each call
        // makes the later existence check prove that this very print wrote the file.
        const QString pdf = testsupport::newTempDir() + "/order.pdf";
        seams->files << pdf;
        return pdf;
    }
    std::unique_ptr<testsupport::ScriptedSeams> seams;
};

TEST_F(WorkOrderPrintTest, WithoutThePrintRightNeitherPrintNorSetupIsAvailable)
{
    // The right is withdrawn from the operator that SetUp signed on as, in the table that doPrint
    // consults.
    dbData->execute("UPDATE SysUser SET 打印权限 = ? WHERE Name = ?", { false, sOperator });
    EXPECT_FALSE(WorkOrderPrint::doPrint(order(QStringLiteral("开户")), false));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].prompt, "对不起，您无'打印权限'权限!请通过管理员为您设置该权限!");
    // The refusal comes before the output is chosen, so no file name has been asked for.
    EXPECT_TRUE(seams->fileRequests.isEmpty());
    EXPECT_FALSE(WorkOrderPrint::doPrint(order(QStringLiteral("开户")), true));
    EXPECT_EQ(fPrint::Instance(), nullptr);
    EXPECT_EQ(seams->messages.size(), 2);
}

TEST_F(WorkOrderPrintTest, PrintingSendsTheOrderForEachBusinessTypeAndNothingForAnEmptyBox)
{
    // With a real printer the order would go there and no PDF would be requested, so the checks
    // below would not apply.
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    // These five types are the ones that reach the output. Each takes one queued file name and
    // leaves its own PDF, in mode 40 because no format is stored.
    for (const char *type : { "开户", "迁户", "复机", "报停", "转户" }) {
        const QString pdf = expectPdf();
        EXPECT_TRUE(WorkOrderPrint::doPrint(order(QString::fromUtf8(type)), false));
        EXPECT_TRUE(QFile::exists(pdf)) << type;
        EXPECT_EQ(basPrintTv::iPrintMode, 40);
    }
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->prompts().join("|").toStdString();

    // The loop above has already made requests, so the two calls below are measured against this
    // count and not against zero.
    const int asked = seams->fileRequests.size();
    // True does not mean that something was printed: an empty type and a type outside the five
    // both return true without asking for a file.
    EXPECT_TRUE(WorkOrderPrint::doPrint(order(QString()), false));
    EXPECT_TRUE(WorkOrderPrint::doPrint(order(QStringLiteral("移机")), false));
    EXPECT_EQ(seams->fileRequests.size(), asked) << "nothing goes to the output";
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(WorkOrderPrintTest, SetupOpensThePreviewForAnyBusinessTypeInTheChosenMode)
{
    SaveSetting("System", "施工单格式", "1-增‘IP-网关-DNS-MAC’字样格式");
    // The same empty type that prints nothing does open the preview, since setup does not depend
    // on the business type.
    EXPECT_TRUE(WorkOrderPrint::doPrint(order(QString()), true));
    ASSERT_NE(fPrint::Instance(), nullptr);
    EXPECT_EQ(basPrintTv::iPrintMode, 41);
    ASSERT_EQ(basPrintTv::cPrintContent.size(), 18);
    EXPECT_EQ(basPrintTv::cPrintContent[2].toString(), "0000015");
    EXPECT_TRUE(seams->fileRequests.isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->prompts().join("|").toStdString();
}

TEST_F(WorkOrderPrintTest, ThePreviewOfAConstructionOrderFollowsTheWindowUntilItCloses)
{
    SaveSetting("System", "施工单格式", "1-增‘IP-网关-DNS-MAC’字样格式");
    // Stands in for the window: the shared value can be changed after doPrint has returned, and an
    // empty optional means that the window is gone. Shared ownership keeps it alive for as long as
    // the printing code holds the callback.
    auto shown = std::make_shared<std::optional<WorkOrderValues>>(order(QStringLiteral("迁户")));
    EXPECT_TRUE(WorkOrderPrint::doPrint(**shown, true, [shown] { return *shown; }));
    EXPECT_EQ(basPrintTv::OrderWindowNow().address, "东街1号");

    (*shown)->address = QStringLiteral("南街3号");
    (*shown)->acceptanceDate = QDate(2009, 1, 2);
    EXPECT_EQ(basPrintTv::OrderWindowNow().address, "南街3号");
    EXPECT_EQ(basPrintTv::OrderWindowNow().acceptance, QDate(2009, 1, 2));

    // From here the callback returns nothing, and the address last read has to be kept instead of
    // turning empty.
    shown->reset(); // the work-order window is closed
    EXPECT_EQ(basPrintTv::OrderWindowNow().address, "南街3号");
}

TEST_F(WorkOrderPrintTest, AStoredPrintSettingThatIsNotANumberIsReportedAndNothingIsPrinted)
{
    // The comma makes the text unreadable as a number. Print40 is the group for mode 40, which
    // applies here because no format is stored.
    SaveSetting("Print40", "sngBi", "1,5");
    // The error is caught inside doPrint and shown as a message, so the call still returns true.
    // The file list stays empty because the failure comes before the output is chosen.
    EXPECT_TRUE(WorkOrderPrint::doPrint(order(QStringLiteral("开户")), false));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages[0].prompt.startsWith("类型不匹配")) << seams->prompts().join("|").toStdString();
    EXPECT_EQ(seams->messages[0].icon, Seams::Exclamation);
    EXPECT_TRUE(seams->fileRequests.isEmpty());
}

} // namespace

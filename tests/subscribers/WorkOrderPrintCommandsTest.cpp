/*
 * Runs the work-order print and setup commands by name through the Commands registry, against a
 * real fPaiGongDan window filled box by box. What a command prepared is read back from the globals
 * of basPrintTv (mode, content list, order window) and from the fPrint preview, while
 * ScriptedSeams records messages and file requests. Registry, windows and globals outlive a single
 * test, so SetUp installs the commands afresh and TearDown takes all of it down again.
 */
#include "subscribers/WorkOrderPrintCommands.h"
#include "SubscriberFixture.h"
#include "desktop/Commands.h"
#include "printing/WorkOrderLayout.h"
#include "printing/basPrintTv.h"
#include "printing/fPrint.h"
#include "subscribers/fPaiGongDan.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>

namespace {

class WorkOrderPrintCommandsTest : public SubscriberFixture
{
protected:
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        seams = std::make_unique<testsupport::ScriptedSeams>();
        sOperator = QStringLiteral("管理员");
        Commands::clear();
        installWorkOrderPrintCommands();
    }
    void TearDown() override
    {
        if (fPrint *w = fPrint::Instance())
            w->close();
        delete fPaiGongDan::instance();
        // A test body runs no event loop of its own, so deletions posted with deleteLater are
        // carried out here. Otherwise a closed window could still be the instance that the next
        // test finds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The order window values are static, so they are emptied lest the next test start with
        // this one's address and dates.
        basPrintTv::SetOrderWindow({}, {});
        Commands::clear();
        seams.reset();
        SubscriberFixture::TearDown();
    }
    template<class T> T *box(fPaiGongDan *w, const char *name)
    {
        T *b = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    std::unique_ptr<testsupport::ScriptedSeams> seams;
};

TEST_F(WorkOrderPrintCommandsTest, WithoutTheWindowNothingIsPrinted)
{
    EXPECT_TRUE(Commands::has("fPaiGongDan.Print"));
    EXPECT_TRUE(Commands::has("fPaiGongDan.Setup"));
    // The order comes from the open window. Without one the command returns false before any
    // preview or message appears.
    EXPECT_FALSE(Commands::run("fPaiGongDan.Setup"));
    EXPECT_EQ(fPrint::Instance(), nullptr);
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(WorkOrderPrintCommandsTest, SetupShowsTheWindowsOrderAndThePreviewFollowsTheWindowUntilItCloses)
{
    // The leading 1 of the stored text is what leads to mode 41 below.
    SaveSetting("System", "施工单格式", "1-增‘IP-网关-DNS-MAC’字样格式");
    fPaiGongDan *w = fPaiGongDan::Open();
    ASSERT_NE(w, nullptr);
    box<QLineEdit>(w, "txtLiuShuiHao")->setText("A0042");
    box<QLineEdit>(w, "txtGongdanBanHao")->setText("0000015");
    QComboBox *type = box<QComboBox>(w, "cboLeiXing");
    type->setCurrentIndex(type->findText("迁户"));
    box<QLineEdit>(w, "txtName")->setText("张三网吧");
    box<QLineEdit>(w, "txtAddress")->setText("东街1号");
    box<QLineEdit>(w, "txtNewAddress")->setText("西街2号");
    box<QDateEdit>(w, "dtpStar")->setDate(QDate(2008, 5, 25));
    box<QDateEdit>(w, "dtpEnd")->setDate(QDate(2008, 5, 26));

    EXPECT_TRUE(Commands::run("fPaiGongDan.Setup"));
    ASSERT_NE(fPrint::Instance(), nullptr);
    EXPECT_EQ(basPrintTv::iPrintMode, 41);
    ASSERT_EQ(basPrintTv::cPrintContent.size(), 18);
    EXPECT_EQ(basPrintTv::cPrintContent[0].toString(), "迁户");
    EXPECT_EQ(basPrintTv::cPrintContent[3].toString(), "A0042");
    EXPECT_EQ(basPrintTv::cPrintContent[11].toString(), "原终端地址:东街1号");
    EXPECT_EQ(basPrintTv::cPrintContent[12].toString(), "新终端地址:西街2号");
    EXPECT_EQ(basPrintTv::OrderWindowNow().acceptance, QDate(2008, 5, 25));

    box<QLineEdit>(w, "txtAddress")->setText("南街3号");
    box<QDateEdit>(w, "dtpEnd")->setDate(QDate(2008, 6, 1));
    EXPECT_EQ(basPrintTv::OrderWindowNow().address, "南街3号");
    EXPECT_EQ(basPrintTv::OrderWindowNow().appointment, QDate(2008, 6, 1));

    // The preview outlives the window it was following. Once the boxes are gone, the values last
    // read from them must still be served.
    delete w;
    EXPECT_EQ(basPrintTv::OrderWindowNow().address, "南街3号");
    EXPECT_EQ(basPrintTv::OrderWindowNow().appointment, QDate(2008, 6, 1));
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->prompts().join("|").toStdString();
}

TEST_F(WorkOrderPrintCommandsTest, ThePrintRightGuardsBothCommands)
{
    dbData->execute("UPDATE SysUser SET 打印权限 = ? WHERE Name = ?", { false, sOperator });
    // The window is open here, so the two refusals come from the missing right and not from a
    // missing order.
    ASSERT_NE(fPaiGongDan::Open(), nullptr);
    EXPECT_FALSE(Commands::run("fPaiGongDan.Setup"));
    EXPECT_FALSE(Commands::run("fPaiGongDan.Print"));
    EXPECT_EQ(fPrint::Instance(), nullptr);
    // One message for each refused command.
    EXPECT_EQ(seams->messages.size(), 2);
    EXPECT_TRUE(seams->fileRequests.isEmpty());
}

} // namespace

#include "DataFileFixture.h"
#include "DesktopTestSupport.h"
#include "charging/ChargeWindowCommands.h"
#include "charging/PaymentCommands.h"
#include "core/Globals.h"
#include "desktop/Commands.h"
#include "printing/ListCommands.h"
#include "printing/QueryCommands.h"
#include "subscribers/DictionaryCommands.h"
#include "subscribers/SubscriberCommands.h"
#include "subscribers/SubscriberListCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The data file was replaced under the workstation (a restore or compaction elsewhere, a copy by hand) while the
// program had it open. Every window and list that reads it then says so through the error reporter: none opens
// empty as if the register had no data, and none fails later on what it could not read.
class ReplacedFileWindowsTest : public testsupport::DataFileFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DataFileFixture::SetUp());
        sOperator = QStringLiteral("管理员");
        dbData->execute(
            QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 计费状态, 当前余额) VALUES ('A1', '张三', 1, 10)"));
        testsupport::useMdiArea(area, QSize(1000, 700));
        installSubscriberCommands();
        installSubscriberListCommands();
        installDictionaryCommands();
        installPaymentCommands();
        installChargeWindowCommands();
        installListCommands();
        installQueryCommands();
    }
    void TearDown() override
    {
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Commands::clear();
        sOperator.clear();
        DataFileFixture::TearDown();
    }

    testsupport::ScriptedSeams seams;
    QMdiArea area;
};

TEST_F(ReplacedFileWindowsTest, EveryWindowAndListSaysTheFileWasReplaced)
{
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    // The modeless windows and the lists of the menus that read the file as they open; the modal dialogs are driven
    // by their own tests, and the charge browser reads nothing until a day is chosen.
    for (const char *command :
        { "fNewUser", "fPaiGongDan", "fUser", "fFindUser", "fPay", "fQuery", "fQiYi", "fYHLX", "fAZRY", "fSFLX",
            "ViewLog", "mnuNoStop", "mnuStopCalc", "mnuUserT", "mnuUserW", "mnuUserY", "mnuUserTongJI" }) {
        SCOPED_TRACE(command);
        seams.messages.clear();
        try {
            Commands::run(QString::fromLatin1(command));
        } catch (const engine::EngineError &e) {
            // Left to the main window, which reports a replaced file (its own test holds that).
            EXPECT_EQ(e.number(), engine::ErrFileReplaced);
            continue;
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(seams.messages.isEmpty()) << "opened on a replaced file without a word";
        if (!seams.messages.isEmpty()) {
            EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")))
                << seams.prompts().join('\n').toStdString();
        }
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

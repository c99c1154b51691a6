#pragma once

#include "TestSupport.h"
#include "desktop/Commands.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "desktop/fMain.h"

#include <gtest/gtest.h>
#include <memory>

// A data file of the test's own (path) and the main window over it (main). TearDown closes both and clears the
// commands, the operator and the settings.
class LoggedInFixture : public ::testing::Test
{
protected:
    // A fresh data file at path, with no commands, operator or settings left by an earlier test.
    void SetUp() override
    {
        testsupport::clearSettings();
        Commands::clear();
        sOperator.clear();
        iOpenForms = 0;
        path = testsupport::makeTestDataFile();
    }

    void TearDown() override
    {
        if (main) {
            main->bUnload = true;
            main->close();
        }
        main.reset();
        Commands::clear();
        sOperator.clear();
        iOpenForms = 0;
        CloseDataFile();
        testsupport::clearSettings();
    }

    // A logged-in main window without going through the start-up.
    void loggedIn(const QString &name)
    {
        ASSERT_TRUE(testsupport::openAsDataFile(path));
        main = std::make_unique<fMain>();
        sOperator = name;
        ASSERT_TRUE(ModSql::PositionOperator(name));
        rLog = dbData->openRecordset(QStringLiteral("上机日志"), engine::RecordsetType::Dynaset);
        main->bEnter = true;
        main->mnuCZY->setEnabled(name == QStringLiteral("管理员"));
    }

    // The log rows of an action, of the operator when one is given.
    static int logRows(const QString &action, const QString &op = QString())
    {
        const QVariant n = op.isNull()
            ? dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志 WHERE 操作 = ?"), { action })
            : dbData->scalar(
                QStringLiteral("SELECT COUNT(*) FROM 上机日志 WHERE 操作 = ? AND 操作员 = ?"), { action, op });
        return n.toInt();
    }

    QString path;
    std::unique_ptr<fMain> main;
};

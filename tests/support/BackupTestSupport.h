#pragma once

// Helpers shared by the backup, restore, compaction and repair tests.

#include "TestSupport.h"
#include "Workstations.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace backuptest {

using testsupport::Holder;

// The administrator logged in on a fresh data file with the area 东区, a program folder of the test's own (the day's
// copy goes there) and an empty backup folder; a restore ends no program.
class BackupFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::ScriptedSeams seams;
    QString programDir, dataFile, backupDir, backupFile;
};

// The rows of table 区域 of a closed data file, opened with the database password, in order.
QStringList areasIn(const QString &path);
// Adds rows to 区域 of the open data file.
void addAreas(const QStringList &areas);
QStringList openAreas();
QByteArray bytesOf(const QString &path);
// Overwrites some bytes in the middle of a page well inside the file.
void damage(const QString &path);
// The files of a folder, sorted.
QStringList filesIn(const QString &folder);
// Rows of 上机日志 with the action.
int logRows(const QString &action);

// The same with the areas 东区 and 西区.
class BackupTest : public BackupFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A first backup into backupDir, with the rows 东区 and 西区.
    void takeFirstBackup();
    // The data file's bytes with the file closed, then opened again.
    QByteArray dataBytes();
};

} // namespace backuptest

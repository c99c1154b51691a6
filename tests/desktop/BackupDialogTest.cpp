/*
 * Drives sBeiFen in both of its modes, chosen by the global bBackUp before the dialog is built.
 * Restoring enables OK once the folder set holds a backup; backing up takes a browsed folder and
 * writes the backup file into it.
 */
#include "BackupTestSupport.h"
#include "core/BackupService.h"
#include "core/Globals.h"
#include "desktop/sBeiFen.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testsupport;
using backuptest::BackupTest;

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

TEST_F(BackupTest, TheRestoreDialogOffersOnlyAFolderThatHoldsABackup)
{
    takeFirstBackup();
    bBackUp = false;
    sBeiFen dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("恢复数据"));
    EXPECT_FALSE(dialog.okEnabled());
    dialog.setFolder(newTempDir());
    EXPECT_FALSE(dialog.okEnabled());
    EXPECT_TRUE(dialog.pathLabel().isEmpty());
    dialog.setFolder(backupDir);
    EXPECT_TRUE(dialog.okEnabled());
    EXPECT_EQ(dialog.pathLabel(), native(backupFile));
}

TEST_F(BackupTest, TheBackupDialogCountsAsAnOpenWindowAndWaitsForAFolder)
{
    // The count is compared with its value beforehand, so windows counted earlier do not matter.
    const short before = iOpenForms;
    {
        bBackUp = true;
        sBeiFen dialog;
        EXPECT_EQ(iOpenForms, before + 1);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("数据备份"));
        EXPECT_FALSE(dialog.okEnabled());
        // The scripted seam answers the browse click with this folder.
        seams.files = { backupDir };
        dialog.findChild<QPushButton *>(QStringLiteral("cmdBrowse"))->click();
        EXPECT_TRUE(dialog.okEnabled());
        EXPECT_EQ(dialog.pathLabel(), native(backupDir));
        dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd"))->click();
        EXPECT_TRUE(QFileInfo::exists(backupFile));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The inner block has destroyed the dialog, so its place in the count must be free again.
    EXPECT_EQ(iOpenForms, before);
}

} // namespace

/*
 * Chooses the folders for program data and for saved files, and joins paths. exportFolder finds
 * the executable's folder, or the one set for tests, and leaves the choice to exportFolderFor.
 * That falls back on the folder noted by rememberExportFolder, which lives in a static and is
 * forgotten when the program ends.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString programFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable())
        return QDir::toNativeSeparators(exeDir);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The per-user folder may not exist yet on a first run.
    QDir().mkpath(data);
    return QDir::toNativeSeparators(data);
}

namespace {

QString &lastExportFolder()
{
    static QString folder;
    return folder;
}

struct ExecutableFolder
{
    QString folder;
    bool writable = false;
};

ExecutableFolder &executableFolderForTests()
{
    static ExecutableFolder folder;
    return folder;
}

} // namespace

QString exportFolder()
{
    const ExecutableFolder &forTests = executableFolderForTests();
    // An empty folder means that no test override is set.
    if (!forTests.folder.isEmpty())
        return exportFolderFor(forTests.folder, forTests.writable);
    const QString exeDir = QCoreApplication::applicationDirPath();
    return exportFolderFor(exeDir, !exeDir.isEmpty() && QFileInfo(exeDir).isWritable());
}

void setExecutableFolderForTests(const QString &folder, bool writable)
{
    executableFolderForTests() = { folder, writable };
}

QString exportFolderFor(const QString &executableFolder, bool writable)
{
    if (writable && !executableFolder.isEmpty())
        return QDir::toNativeSeparators(executableFolder);
    const QString last = lastExportFolder();
    // Checked at each call, since the folder may have been removed or its drive unplugged since
    // the last save.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return QDir::toNativeSeparators(last);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir::toNativeSeparators(documents);
    return QDir::toNativeSeparators(QDir::homePath());
}

void rememberExportFolder(const QString &writtenFile)
{
    // Keeps only the folder part, made absolute, so a later change of the working directory does
    // not alter it.
    lastExportFolder() = writtenFile.isEmpty() ? QString() : QFileInfo(writtenFile).absolutePath();
}

QString joinPath(const QString &folder, const QString &name)
{
    // Without a folder the name stays relative; adding a separator would point it at the root.
    if (folder.isEmpty())
        return name;
    // Both separators count, because the folder functions above return native ones, which are
    // backslashes on Windows.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

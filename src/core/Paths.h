#pragma once

#include <QString>

// The executable's folder when it is writable, else the per-user data folder.
QString programFolder();
// The folder every save proposes (an export, a PDF printed without a printer): the executable's folder when it is
// writable, as ever; else the folder the last save of this run went to, while it is there; else the user's documents
// folder (the home folder when there is none). Never a hidden per-user data folder, where nobody would look for a
// list.
QString exportFolder();
// The same decision for an executable's folder that is or is not writable.
QString exportFolderFor(const QString &executableFolder, bool writable);
// Remembers the folder of a file a save has just written or been given (an empty text forgets it).
void rememberExportFolder(const QString &writtenFile);
// Tests: the executable's folder as exportFolder() sees it, and whether it is writable (root writes everywhere);
// an empty folder goes back to the real one.
void setExecutableFolderForTests(const QString &folder, bool writable);
// Joins a folder and a file name with exactly one separator.
QString joinPath(const QString &folder, const QString &name);

#pragma once

#include <QString>

// The executable's folder when it is writable, else the per-user data folder.
QString programFolder();
// Joins a folder and a file name with exactly one separator.
QString joinPath(const QString &folder, const QString &name);

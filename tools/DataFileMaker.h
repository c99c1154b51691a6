#pragma once

#include <QString>
#include <QStringList>

namespace DataFileMaker {

struct Options
{
    QString password; // empty: the configured database password
    QString initialPassword; // empty: the configured initial password of 管理员
    bool legacy = false; // as before schema 2.3: no System.Ver, no 工程申请.用户类型 / 新用户类型
    int pageSize = 0; // cipher page size; 0: the engine's (older files have 1024)
    // The delivered file also carries a short starter list of subscriber types, so that the first subscriber
    // can be registered before anybody has filled the list (the registration form requires a type).
    bool starterLists = false;
};

// The subscriber types a delivered file starts with; operators change them under 资料 > 用户类型.
QStringList starterSubscriberTypes();

// Writes a new data file with every table, key and index, the System row, the standard fee types and the
// administrator (and, when asked, the starter lists). Fails (throws engine::EngineError) when the file exists.
void create(const QString &path, const Options &options = {});

} // namespace DataFileMaker

#pragma once

#include "DataFileMaker.h"
#include "TestSupport.h"
#include "engine/Database.h"

#include <memory>

namespace reporttest {

inline const QString kPassword = QStringLiteral("report-test");

// A fresh delivered data file in its own temporary folder, opened.
inline std::shared_ptr<engine::Database> openFreshDataFile()
{
    const QString path = testsupport::newTempDir() + QStringLiteral("/kardu.dat");
    DataFileMaker::Options options;
    options.password = kPassword;
    DataFileMaker::create(path, options);
    return engine::Database::open(path, kPassword);
}

} // namespace reporttest

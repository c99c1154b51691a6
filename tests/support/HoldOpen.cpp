/*
 * Starts the test program again as a second process that opens the data file, and returns once
 * that process has said so.
 */
#include "Workstations.h"

#include <gtest/gtest.h>

namespace testsupport {

std::unique_ptr<SecondProcess> holdOpen(const Holder &holder, const QString &path)
{
    auto other = std::make_unique<SecondProcess>(QString::fromLatin1(holder.body),
        QList<std::pair<QString, QString>> { { QStringLiteral("KARDU_HELD_FILE"), path },
            { QStringLiteral("KARDU_HOLD_MODE"), QString::fromLatin1(holder.mode) },
            { QStringLiteral("KARDU_HOLD_VALUE"), QString::number(holder.value) } });
    // A failed wait is reported but does not stop the caller.
    EXPECT_TRUE(other->waitUntilReady()) << other->output().toStdString();
    return other;
}

} // namespace testsupport

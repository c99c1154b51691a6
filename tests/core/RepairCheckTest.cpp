/*
 * Runs the data file check on a good file, following its progress callbacks, and on one created
 * with a different password.
 */
#include "DataFileMaker.h"
#include "TestSupport.h"
#include "core/Maintenance.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

TEST(Repair, TheCheckWalksEveryTableAndRefusesAForeignFile)
{
    const QString path = makeTestDataFile();
    QStringList seen;
    // Both start at -1, so lastDone would equal total even if the callback never ran; the check
    // that total exceeds 5 rules that out.
    int lastDone = -1, total = -1;
    EXPECT_TRUE(Maintenance::CheckDataFile(
        path, [&](const QString &name) { seen << name; },
        [&](int done, int all) {
            lastDone = done;
            total = all;
        }).sound());
    EXPECT_GT(total, 5);
    EXPECT_EQ(lastDone, total);
    EXPECT_TRUE(seen.contains(QStringLiteral("liushuihao")));
    EXPECT_TRUE(seen.contains(QStringLiteral("编号")));

    const QString foreign = newTempDir() + QStringLiteral("/other.dat");
    DataFileMaker::Options options;
    options.password = QStringLiteral("not ours");
    DataFileMaker::create(foreign, options);
    // A file that cannot be opened with the program's password is reported as Unusable through the
    // outcome, without an exception.
    EXPECT_EQ(Maintenance::CheckDataFile(foreign).outcome, Maintenance::CheckReport::Outcome::Unusable);
}

} // namespace

#include "DorvaneFixture.h"
#include "TestSupport.h"
#include "engine/Presence.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace dorvanetest;

// While the checker has a data file open, nobody replaces it under it: a restore or compaction elsewhere is
// refused until the checker lets go.
TEST_F(DorvaneTest, AFileOpenInTheCheckerCannotBeTakenForAReplacement)
{
    const QString path = testsupport::makeTestDataFile();
    testsupport::SecondProcess checker(QStringLiteral("DorvaneHoldsFile"),
        { { QStringLiteral("KARDU_DORVANE_FILE"), path },
            { QStringLiteral("KARDU_DORVANE_PASSWORD"), deliveredPassword() } });
    ASSERT_TRUE(checker.waitUntilReady()) << checker.output().toStdString();
    EXPECT_EQ(testsupport::engineErrorOf([&] { engine::ExclusiveUse hold(path, deliveredPassword()); }),
        engine::ErrFileInUse);
    EXPECT_EQ(checker.finish(), 0) << checker.output().toStdString();
    EXPECT_EQ(testsupport::engineErrorOf([&] { engine::ExclusiveUse hold(path, deliveredPassword()); }), 0);
}

TEST(ChildProcess, DorvaneHoldsFile)
{
    const QString path = qEnvironmentVariable("KARDU_DORVANE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the checker of the test above";
    Form1 form;
    form.txtpath->setText(path);
    form.txtCanShu->setText(qEnvironmentVariable("KARDU_DORVANE_PASSWORD"));
    QTest::mouseClick(form.cmdOpen, Qt::LeftButton);
    ASSERT_EQ(form.windowTitle(), QStringLiteral("已打开数据库!"));
    testsupport::readyAndWait();
}

} // namespace

#include "Workstations.h"

#include "core/Globals.h"
#include "core/Settings.h"
#include "desktop/fEnter.h"
#include "desktop/fMain.h"
#include "dupcheck/CheckerSettings.h"
#include "dupcheck/Form1.h"
#include "engine/Database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// kardu on another workstation, at its login dialog with the file as its data file.
TEST(ChildProcess, KarduOpensAtItsLogin)
{
    const QString path = qEnvironmentVariable("KARDU_HELD_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of a test";
    ScriptedSeams seams;
    SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), path);
    auto main = std::make_unique<fMain>();
    main->loginDialog()->doLoadDATA();
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('\n').toStdString();
    ASSERT_TRUE(dbData && dbData->isOpen());
    ASSERT_EQ(main->loginDialog()->cboCZY->count(), 1);
    readyAndWait();
    main->bUnload = true;
    main.reset();
    CloseDataFile();
}

// The duplicate checker on another workstation, with the file opened from its window.
TEST(ChildProcess, DorvaneOpens)
{
    const QString path = qEnvironmentVariable("KARDU_HELD_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of a test";
    Form1 form;
    form.txtpath->setText(path);
    form.txtCanShu->setText(QString::fromLatin1(dupcheck::kDefaultPassword));
    QTest::mouseClick(form.cmdOpen, Qt::LeftButton);
    ASSERT_EQ(form.windowTitle(), QStringLiteral("已打开数据库!"));
    readyAndWait();
}

} // namespace

} // namespace testsupport

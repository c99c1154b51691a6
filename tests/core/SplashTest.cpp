/*
 * Drives the splash window through its two ways out: a click that ends the program before
 * start-up, and the timer step that runs start-up through login to the main window. Settings,
 * commands and message answers are prepared before the step is called, because it returns only
 * after the login dialog is finished. Ending the program is observed through the programEnded
 * signal, so the test process itself keeps running.
 */
#include "TestSupport.h"
#include "core/Commands.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/fEnter.h"
#include "core/fMain.h"
#include "core/fSplash.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSeams;

TEST(SplashTest, VersionLabelAndAClickBeforeTheTickEndsTheProgram)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.7"));
    fSplash splash;
    EXPECT_EQ(splash.lblVer->text(), "Ver:2.3.7");
    EXPECT_EQ(splash.Timer1->interval(), 500);
    EXPECT_TRUE(splash.Timer1->isActive());
    int ended = 0;
    QObject::connect(&splash, &fSplash::programEnded, [&] { ++ended; });
    splash.show();
    QMouseEvent click(
        QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent directly, with no event loop running, so the 500 ms timer cannot fire first.
    QCoreApplication::sendEvent(&splash, &click);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(splash.isVisible());
    // A timer left running would begin start-up after the program had ended.
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(splash.mainWindow(), nullptr);
}

TEST(SplashTest, TheTickRunsTheWholeStartUpAndClosesTheSplash)
{
    testsupport::clearSettings();
    Commands::clear();
    const QString path = testsupport::makeTestDataFile();
    SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), path);
    int listPrinters = 0;
    Commands::set(QStringLiteral("CreateListPrinter"), [&] {
        ++listPrinters;
        return true;
    });
    ScriptedSeams seams;
    seams.answers = { Seams::Yes }; // today's date is right

    fSplash splash;
    int ended = 0;
    QObject::connect(&splash, &fSplash::programEnded, [&] { ++ended; });
    splash.show();
    // Log in as soon as the login dialog is up.
    QTimer poll;
    // Timer1_Timer blocks while the login dialog is open, so the login has to come from a timer
    // that fires inside the dialog's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *login = qobject_cast<fEnter *>(w); login && login->isVisible()) {
                // Stopped before the click so that a later tick cannot log in a second time.
                poll.stop();
                login->cboCZY->setCurrentIndex(login->cboCZY->findText(QStringLiteral("管理员")));
                login->txtId->setText(QStringLiteral("579"));
                login->cmdOk->click();
            }
    });
    poll.start(10);
    splash.Timer1_Timer();

    fMain *main = splash.mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->bEnter);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(main->panel(3)->text(), "管理员");
    EXPECT_EQ(listPrinters, 1);
    EXPECT_EQ(ended, 0);

    seams.answers = { Seams::Yes };
    main->close();
    EXPECT_EQ(ended, 1) << "closing the main window ends the program";
    delete main;
    // The registered command refers to the local listPrinters and must be gone before the test
    // returns.
    Commands::clear();
    sOperator.clear();
    testsupport::clearSettings();
}

} // namespace

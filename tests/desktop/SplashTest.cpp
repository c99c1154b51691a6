#include "TestSupport.h"
#include "desktop/Commands.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "desktop/fEnter.h"
#include "desktop/fMain.h"
#include "desktop/fSplash.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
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
    QCoreApplication::sendEvent(&splash, &click);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(splash.isVisible());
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
    // The splash's own timer starts everything. The operator takes longer than a tick over the login; a tick
    // coming meanwhile would start a second main window with a second login, which is turned away here so that
    // the test ends.
    QEventLoop running;
    QTimer::singleShot(20000, &running, &QEventLoop::quit);
    QList<QPointer<fEnter>> logins;
    QElapsedTimer loginShown;
    bool loggedIn = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *login = qobject_cast<fEnter *>(w);
            if (!login || !login->isVisible())
                continue;
            if (!logins.contains(login)) {
                logins << login;
                if (logins.size() == 1) {
                    loginShown.start();
                } else {
                    splash.Timer1->stop();
                    login->cmdCancel->click();
                }
                continue;
            }
            if (login == logins.first() && !loggedIn && loginShown.elapsed() > splash.Timer1->interval() + 200) {
                loggedIn = true;
                login->cboCZY->setCurrentIndex(login->cboCZY->findText(QStringLiteral("管理员")));
                login->txtId->setText(QStringLiteral("579"));
                login->cmdOk->click();
                // Another tick's time for anything the timer would still start.
                QTimer::singleShot(splash.Timer1->interval() + 200, &running, &QEventLoop::quit);
            }
        }
    });
    poll.start(10);
    running.exec();
    poll.stop();

    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(logins.size(), 1) << "one login, however long it takes";
    QList<fMain *> mains;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<fMain *>(w))
            mains << m;
    EXPECT_EQ(mains.size(), 1) << "one main window";
    EXPECT_FALSE(splash.Timer1->isActive());
    for (fMain *m : mains)
        if (m != splash.mainWindow()) {
            m->bUnload = true;
            delete m;
        }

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
    Commands::clear();
    sOperator.clear();
    testsupport::clearSettings();
}

} // namespace

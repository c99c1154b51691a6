#include "TestSupport.h"

#include "desktop/DesktopStart.h"
#include "desktop/SeamDialogs.h"

#include <QApplication>
#include <QSettings>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrivan"));
    QApplication::setOrganizationName(QStringLiteral("Ostrivan"));
    // Qt's own buttons and dialogs read as they do in the programs.
    DesktopStart::InstallChineseTexts();
    // A test that answers no question sees the real dialogs, as the program would show them.
    Seams::InstallDialogs();
    // Settings never touch the real user's store.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, testsupport::tempFolder() + "/settings");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "TestSupport.h"

#include "desktop/DesktopStart.h"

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
    // Settings never touch the real user's store.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, testsupport::tempFolder() + "/settings");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

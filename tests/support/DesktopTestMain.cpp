#include "TestSupport.h"

#include "desktop/DesktopStart.h"
#include "desktop/SeamDialogs.h"

#include <QApplication>

// The test programs of windows and widgets: an application with a screen (offscreen unless told otherwise).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's own buttons and dialogs read as they do in the programs.
    DesktopStart::InstallChineseTexts();
    // A test that answers no question sees the real dialogs, as the program would show them.
    Seams::InstallDialogs();
    return testsupport::runAllTests(argc, argv);
}

#include "TestSupport.h"
#include "dupcheck/CheckerStart.h"

#include <QApplication>

// The duplicate checker's tests: a widget application set up as Dorvane sets itself up, offscreen unless told
// otherwise.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CheckerStart::Prepare();
    return testsupport::runAllTests(argc, argv);
}

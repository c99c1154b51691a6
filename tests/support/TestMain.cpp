#include "TestSupport.h"

#include <QCoreApplication>
#include <QLocale>

// The test programs of the domain: no screen, no widget.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The programs fix their locale to Chinese (China) whatever the machine's.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return testsupport::runAllTests(argc, argv);
}

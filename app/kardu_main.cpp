#include "charging/DeductionCommands.h"
#include "charging/PaymentCommands.h"
#include "core/BackupCommands.h"
#include "core/fSplash.h"
#include "printing/PrintCommands.h"
#include "subscribers/SubscriberCommands.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrivan"));
    QApplication::setOrganizationName(QStringLiteral("Ostrivan"));
    QApplication::setApplicationVersion(QStringLiteral("2.3.0"));
    // The program ends when the main window (or, before it exists, the splash) says so.
    QApplication::setQuitOnLastWindowClosed(false);

    // Every library registers the windows the main window opens by name.
    installBackupCommands();
    installSubscriberCommands();
    installPaymentCommands();
    installPrintCommands();
    installDeductionCommands();
    installPrintCommands();

    fSplash splash;
    QObject::connect(&splash, &fSplash::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    splash.show();
    const int rc = app.exec();
    delete splash.mainWindow();
    return rc;
}

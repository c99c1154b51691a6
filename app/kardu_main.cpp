#include "charging/ChargeWindowCommands.h"
#include "charging/DeductionCommands.h"
#include "charging/PaymentCommands.h"
#include "desktop/BackupCommands.h"
#include "desktop/DesktopStart.h"
#include "desktop/LockWaitDisplay.h"
#include "desktop/SystemDialogCommands.h"
#include "desktop/fMain.h"
#include "desktop/fSplash.h"
#include "printing/ListCommands.h"
#include "printing/PrintCommands.h"
#include "printing/QueryCommands.h"
#include "subscribers/DictionaryCommands.h"
#include "subscribers/SubscriberCommands.h"
#include "subscribers/SubscriberDocumentCommands.h"
#include "subscribers/SubscriberListCommands.h"
#include "subscribers/WorkOrderPrintCommands.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrivan"));
    QApplication::setOrganizationName(QStringLiteral("Ostrivan"));
    QApplication::setApplicationVersion(QStringLiteral("2.3.0"));
    // The program ends when the main window (or, before it exists, the splash) says so.
    QApplication::setQuitOnLastWindowClosed(false);
    DesktopStart::Prepare();

    // A wait for another workstation's lock shows itself.
    installLockWaitDisplay();

    // Every library registers the windows the main window opens by name.
    installBackupCommands();
    installSystemDialogCommands();
    installSubscriberCommands();
    installSubscriberDocumentCommands();
    installSubscriberListCommands();
    installDictionaryCommands();
    installWorkOrderPrintCommands();
    installChargeWindowCommands();
    installQueryCommands();
    installPaymentCommands();
    installPrintCommands();
    installListCommands();
    installDeductionCommands();

    fSplash splash;
    QObject::connect(&splash, &fSplash::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    splash.show();
    const int rc = app.exec();
    delete splash.mainWindow();
    return rc;
}

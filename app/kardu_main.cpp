#include "charging/ChargeWindowCommands.h"
#include "charging/DeductionCommands.h"
#include "charging/PaymentCommands.h"
#include "core/BackupCommands.h"
#include "core/LockWaitDisplay.h"
#include "core/Seams.h"
#include "core/SystemDialogCommands.h"
#include "core/fMain.h"
#include "core/fSplash.h"
#include "printing/ListCommands.h"
#include "printing/PrintCommands.h"
#include "printing/QueryCommands.h"
#include "report/ListExporter.h"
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

    // The report components ask and tell through the same dialogs as every other window.
    report::ListExporter::setDefaultFileChooser([](const QString &caption, const QString &proposed, const QString &filter) {
        return Seams::GetSaveFileName(caption, proposed, filter);
    });
    report::ListExporter::setDefaultMessageSink(
        [](const QString &message) { Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation); });

    fSplash splash;
    QObject::connect(&splash, &fSplash::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    splash.show();
    const int rc = app.exec();
    delete splash.mainWindow();
    return rc;
}

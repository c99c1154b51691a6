#include "BackupCommands.h"

#include "Commands.h"
#include "ProgressWindow.h"
#include "SeamDialogs.h"
#include "core/BackupService.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/ModSql.h"
#include "core/Seams.h"
#include "fEnter.h"
#include "fMain.h"
#include "sBeiFen.h"
#include "sRepair.h"

#include <QApplication>

namespace {

bool showBackupDialog()
{
    bBackUp = true;
    sBeiFen dialog(Seams::parentWidget());
    dialog.exec();
    return true;
}

// Each option runs on the closed data file and opens it again for the operator still chosen in the login dialog.
bool loginRepair()
{
    if (!Maintenance::OptionAllowed())
        return false;
    const QString name = Maintenance::ChosenOperator();
    CloseDataFile();
    {
        sRepair window(Seams::parentWidget());
        window.exec();
    }
    return Maintenance::ReopenDataFile(name);
}

bool loginRestore()
{
    if (!Maintenance::OptionAllowed())
        return false;
    const QString name = Maintenance::ChosenOperator();
    rSysUser.reset();
    CloseDataFile();
    bBackUp = false;
    bool attempted = false;
    {
        sBeiFen dialog(Seams::parentWidget());
        dialog.exec();
        attempted = dialog.restoreAttempted();
    }
    const bool reopened = Maintenance::ReopenDataFile(name);
    return reopened && attempted;
}

bool loginCompact()
{
    if (!Maintenance::OptionAllowed())
        return false;
    const QString name = Maintenance::ChosenOperator();
    ProgressWindow progress(Seams::parentWidget());
    const bool done = Maintenance::mnuCompar_Click(&progress);
    if (dbData)
        ModSql::PositionOperator(name);
    return done;
}

// After a restore only the unload flag is set: the login dialog reopens the data file, and the program ends
// when that dialog closes. A data file that cannot be opened again ends the program at once.
void endProgram(bool now)
{
    fMain *main = fMain::instance();
    if (!main)
        return;
    main->bUnload = true;
    if (!now)
        return;
    if (main->bEnter) {
        main->endProgram();
        return;
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *login = qobject_cast<fEnter *>(w); login && login->isVisible())
            login->reject();
}

} // namespace

void installBackupCommands()
{
    Maintenance::setProgramEndHandler(endProgram);
    Commands::set(QStringLiteral("sBeiFen.ExitBackup"), [] { return ExitBackup(); });
    Commands::set(QStringLiteral("sBeiFen"), showBackupDialog);
    Commands::set(QStringLiteral("mnuCompar"), [] {
        ProgressWindow progress(Seams::parentWidget());
        return Maintenance::mnuCompar_Click(&progress);
    });
    Commands::set(QStringLiteral("fEnter.Option1"), loginRepair);
    Commands::set(QStringLiteral("fEnter.Option2"), loginRestore);
    Commands::set(QStringLiteral("fEnter.Option3"), loginCompact);
}

bool ExitBackup()
{
    ProgressWindow progress(Seams::parentWidget());
    return Backup::ExitBackup(&progress) == Backup::Result::Done;
}

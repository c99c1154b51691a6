/*
 * Registers four named commands that run modal dialogs over the seams' parent window. The parent
 * is asked for at each run, so a window set after the registration is still used.
 */
#include "SystemDialogCommands.h"

#include "Commands.h"
#include "SeamDialogs.h"
#include "core/Globals.h"
#include "core/Seams.h"
#include "fAbout.h"
#include "fSetting.h"
#include "fSysUser.h"
#include "sCngCZY.h"

namespace {

// True means the options were accepted; a cancelled dialog gives false, unlike the operators and
// About commands, which ignore the dialog's result.
bool showOptions()
{
    fSetting dialog(Seams::parentWidget());
    return dialog.exec() == QDialog::Accepted;
}

bool showOperators()
{
    // Granting rights is the administrator's alone, whoever reaches the command.
    if (sOperator != kAdministrator)
        return false;
    fSysUser dialog(Seams::parentWidget());
    dialog.exec();
    return true;
}

bool showAbout()
{
    fAbout dialog(Seams::parentWidget());
    dialog.exec();
    return true;
}

} // namespace

void installSystemDialogCommands()
{
    Commands::set(QStringLiteral("fSetting"), showOptions);
    Commands::set(QStringLiteral("fSysUser"), showOperators);
    Commands::set(QStringLiteral("sCngCZY"), [] { return sCngCZY::Run(Seams::parentWidget()); });
    Commands::set(QStringLiteral("fAbout"), showAbout);
}

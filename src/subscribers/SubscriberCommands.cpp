#include "SubscriberCommands.h"

#include "core/Commands.h"
#include "fNewUser.h"

void installSubscriberCommands()
{
    Commands::set(QStringLiteral("fNewUser"), [] {
        fNewUser *form = fNewUser::instance();
        if (!form) {
            form = new fNewUser;
            form->Form_Load();
        }
        Commands::showChild(form, true);
        return true;
    });
}

#include "SubscriberCommands.h"

#include "desktop/Commands.h"
#include "fNewUser.h"
#include "fPaiGongDan.h"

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
    // The work-order window: opened from the menu, and with a new account-opening order after a registration.
    Commands::set(QStringLiteral("fPaiGongDan"), [] { return fPaiGongDan::Open() != nullptr; });
    fNewUser::openAccountOrder = [](const QString &number) {
        if (fPaiGongDan *w = fPaiGongDan::Open())
            w->newOrderForNewSubscriber(number);
    };
}

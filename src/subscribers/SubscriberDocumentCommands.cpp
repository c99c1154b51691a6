#include "SubscriberDocumentCommands.h"

#include "SubscriberDocuments.h"
#include "fMenu.h"
#include "fNewUser.h"
#include "fZiLiao.h"

#include "desktop/Commands.h"

#include <QCursor>
#include <QMenu>

namespace {

void onForm(const char *name, void (*action)(fNewUser &))
{
    Commands::set(QString::fromLatin1(name), [action] {
        fNewUser *form = fNewUser::instance();
        if (!form)
            return false;
        action(*form);
        return true;
    });
}

} // namespace

void installSubscriberDocumentCommands()
{
    onForm("fNewUser.cmdPrint", [](fNewUser &form) { SubscriberDocuments::PrintAll(form); });
    onForm("fNewUser.cmdSetup", [](fNewUser &form) { SubscriberDocuments::PrintRegCard(form, true); });
    onForm("fNewUser.cmdPrintDJ", [](fNewUser &form) { SubscriberDocuments::PrintRegCard(form, false); });
    onForm("fNewUser.cmdYJ", [](fNewUser &) { fMenu::instance()->mnuYj->popup(QCursor::pos()); });
    onForm("fNewUser.cmdOthers", [](fNewUser &form) { fZiLiao::Open(form); });
}

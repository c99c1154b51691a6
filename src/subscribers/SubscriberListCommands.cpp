#include "SubscriberListCommands.h"

#include "StatusLists.h"
#include "desktop/Commands.h"
#include "core/Globals.h"
#include "desktop/ListWindow.h"
#include "core/ReadRun.h"
#include "core/Seams.h"
#include "desktop/WaitCursor.h"
#include "fFindUser.h"
#include "fUser.h"

namespace {

bool showStatusList(const subscribers::StatusList &list)
{
    // The subtotal row belongs to the list just shown; a failed listing leaves the window as it was.
    if (!ModSql::ShowRecords(list.sql, list.title))
        return false;
    if (AbstractListWindow *w = ListWindow::Loaded())
        w->TongJi();
    return true;
}

} // namespace

void installSubscriberListCommands()
{
    Commands::set(QStringLiteral("fUser"), [] {
        fUser *w = fUser::instance();
        if (!w) {
            w = new fUser;
            w->Form_Load();
        }
        Commands::showChild(w);
        return true;
    });
    Commands::set(QStringLiteral("fFindUser"), [] {
        fFindUser *w = fFindUser::instance();
        if (!w) {
            w = new fFindUser;
            w->Form_Load();
        }
        Commands::showChild(w, true);
        return true;
    });
    Commands::set(QStringLiteral("mnuNoStop"), [] { return showStatusList(subscribers::NoStopList()); });
    Commands::set(QStringLiteral("mnuStopCalc"), [] { return showStatusList(subscribers::StopCalcList()); });
    Commands::set(QStringLiteral("mnuUserT"), [] { return showStatusList(subscribers::ArrearsList()); });
    Commands::set(QStringLiteral("mnuUserW"), [] { return showStatusList(subscribers::ArrearsList()); });
    Commands::set(QStringLiteral("mnuUserY"), [] { return showStatusList(subscribers::PaidList()); });
    Commands::set(QStringLiteral("mnuUserTongJI"), [] {
        subscribers::UserStatistics s;
        modGlobe::ReadRun reads;
        {
            WaitCursor wait;
            if (dbData)
                s = subscribers::CountUsers(*dbData, &reads);
            else
                reads.step([] { engine::raise(engine::ErrObjectInvalid); });
        }
        // Figures short of a failed count are not the register's: the operator reads why instead of them.
        if (reads.report())
            return false;
        Seams::MsgBox(subscribers::StatisticsMessage(s), Seams::OkOnly, Seams::Information);
        return true;
    });

    ListWindow::ColumnChooserTarget target;
    target.recordset = []() -> RecordsetPtr {
        fUser *w = fUser::instance();
        return w ? w->rUser : RecordsetPtr();
    };
    target.doListFill = [] {
        if (fUser *w = fUser::instance())
            w->doListFill();
    };
    ListWindow::SetColumnChooserTarget(QStringLiteral("User"), target);
}

#include "Probe.h"
#include "Raw.h"
#include "core/Globals.h"
#include "core/MonthChange.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "desktop/fEnter.h"
#include "desktop/fMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

// The start-up in a fresh process, from the main window's load to the end of the month-change check (this month
// already deducted): the data file opened with its standing recordsets, the operator list filled, the administrator
// logged in with the initial password, the started state and the register's first row read.

namespace {

const QString kPassword = QStringLiteral("579");

void storeThisMonth(const QString &path)
{
    bench::Raw raw(path);
    raw.run("UPDATE System SET Month = ?", { MonthChange::yymm(bench::kToday) });
}

} // namespace

BENCH_PROBE(StartUp, true)
{
    storeThisMonth(args.path);
    bench::QuietSeams seams;
    SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), args.path);
    fMain main;
    fMain *window = &main;
    // The operator chooses the name and types the password as soon as the dialog shows.
    QTimer::singleShot(0, window, [window] {
        fEnter *e = window->loginDialog();
        e->cboCZY->setCurrentIndex(e->cboCZY->findText(kAdministrator));
        e->txtId->setText(kPassword);
        e->cmdOk->click();
    });
    m.start();
    const bool started = main.startUp();
    m.stop();
    if (!started || !main.bEnter || seams.messages != 0)
        throw std::runtime_error("the start-up did not log in");
    main.bUnload = true;
}

// The floor: the same reads through SQLCipher alone (the operators, the administrator's stored password checked by
// the same one-way hash, the system row and the register's first row).
BENCH_PROBE(StartUpRaw, true)
{
    storeThisMonth(args.path);
    m.start();
    bench::Raw raw(args.path);
    raw.run("SELECT Name FROM SysUser");
    const QVariant stored = raw.value("SELECT PWD FROM SysUser WHERE Name = ?", { kAdministrator });
    const bool loggedIn = checkPassword(stored, kPassword);
    raw.run("SELECT * FROM System");
    raw.run("SELECT 1 FROM 用户资料 LIMIT 1");
    m.stop();
    if (!loggedIn)
        throw std::runtime_error("the password did not match");
}

/*
 * Offers the relocation print menu and routes each of its three actions, with a slot number from 1
 * to 3, to the document printing for the open subscriber form.
 */
#include "fMenu.h"

#include "SubscriberDocuments.h"
#include "fNewUser.h"

#include "core/Seams.h"
#include "desktop/SeamDialogs.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// Goes null when the owner destroys the window, so the next instance() call builds a new one
// instead of returning a dangling pointer.
QPointer<fMenu> g_menu;

void relocation(int slot)
{
    // The form is looked up at click time; with none open, the action does nothing.
    if (fNewUser *form = fNewUser::instance())
        SubscriberDocuments::YJprint(*form, slot);
}

} // namespace

fMenu *fMenu::instance()
{
    if (!g_menu)
        g_menu = new fMenu(Seams::parentWidget());
    return g_menu;
}

fMenu::fMenu(QWidget *owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("fMenu"));
    setWindowTitle(QStringLiteral("常用"));
    mnuYj = new QMenu(QStringLiteral("移机打印 &R"), this);
    mnuYj->setObjectName(QStringLiteral("mnuYj"));
    mnuOne = mnuYj->addAction(QStringLiteral("一次移机"));
    mnuOne->setObjectName(QStringLiteral("mnuOne"));
    mnuTwo = mnuYj->addAction(QStringLiteral("二次移机"));
    mnuTwo->setObjectName(QStringLiteral("mnuTwo"));
    mnuThree = mnuYj->addAction(QStringLiteral("三次移机"));
    mnuThree->setObjectName(QStringLiteral("mnuThree"));
    connect(mnuOne, &QAction::triggered, this, [] { relocation(1); });
    connect(mnuTwo, &QAction::triggered, this, [] { relocation(2); });
    connect(mnuThree, &QAction::triggered, this, [] { relocation(3); });
}

fMenu::~fMenu() = default;

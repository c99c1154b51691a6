/*
 * Connects a popup menu to the list that is current. SetCurrentList stores the list in pCurList;
 * SyncListMenus reads its settings back into the menu's ticks, and the PickList functions ask for
 * a colour or font and apply it to that list. Without a current list they return at once. The
 * questions go through ListDialogs, which calls an installed picker function and otherwise opens
 * the Qt dialog.
 */
#include "ListMenus.h"

#include "DesktopGlobals.h"
#include "ListLook.h"
#include "SeamDialogs.h"
#include "core/Globals.h"
#include "core/Seams.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

namespace ListDialogs {

namespace {
ColorPicker g_colorPicker;
FontPicker g_fontPicker;
} // namespace

void setColorPicker(ColorPicker picker)
{
    g_colorPicker = std::move(picker);
}

void setFontPicker(FontPicker picker)
{
    g_fontPicker = std::move(picker);
}

QColor pickColor(const QColor &preset, QWidget *owner)
{
    if (g_colorPicker)
        return g_colorPicker(preset, owner);
    const QColor chosen = QColorDialog::getColor(preset, owner ? owner : Seams::parentWidget());
    // getColor returns an invalid colour on a cancel. Callers get the preset instead, so they
    // cannot tell a cancel from choosing the same colour.
    return chosen.isValid() ? chosen : preset;
}

std::optional<QFont> pickFont(const QFont &preset, QWidget *owner)
{
    if (g_fontPicker)
        return g_fontPicker(preset, owner);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, preset, owner ? owner : Seams::parentWidget());
    if (!ok)
        return std::nullopt;
    return chosen;
}

} // namespace ListDialogs

namespace modGlobe {

namespace {

// Turns null by itself when the menu is destroyed, which the checks below rely on.
QPointer<QMenu> g_listMenu;

// Looks the action up by object name among the menu's direct children; a name not found there is
// skipped silently.
void tick(const char *item, bool on)
{
    if (g_listMenu)
        if (auto *a = g_listMenu->findChild<QAction *>(QString::fromLatin1(item), Qt::FindDirectChildrenOnly))
            a->setChecked(on);
}

// The list is fixed before the dialog opens, so the answer goes to it even if another list becomes
// current meanwhile.
void pickListColor(QWidget *owner, QColor (*current)(const QTreeWidget *), void (*apply)(QTreeWidget *, const QColor &))
{
    const QPointer<QTreeWidget> list = pCurList;
    if (!list)
        return;
    const QColor chosen = ListDialogs::pickColor(current(list), owner);
    // The list may have closed while the dialog was open.
    if (list)
        apply(list, chosen);
}

} // namespace

void SetListMenu(QMenu *menu)
{
    g_listMenu = menu;
}

void SetCurrentList(QTreeWidget *list, const QString &tag)
{
    pCurList = list;
    ListLook::setTag(list, tag);
}

void SyncListMenus()
{
    QTreeWidget *list = pCurList;
    if (!list)
        return;
    tick("mnuMulicSel", ListLook::multiSelect(list));
    tick("mnuPopFullRow", ListLook::fullRowSelect(list));
    tick("mnuPopGrid", ListLook::gridLines(list));
    // 随意选择 is ticked while the selection stays visible without the focus.
    tick("mnuPopSel", !ListLook::hideSelection(list));
}

void ShowListMenu(const QPoint &globalPos)
{
    if (g_listMenu)
        g_listMenu->popup(globalPos);
}

void PickListBackColor(QWidget *owner)
{
    pickListColor(owner, ListLook::backColor, ListLook::setBackColor);
}

void PickListForeColor(QWidget *owner)
{
    pickListColor(owner, ListLook::foreColor, ListLook::setForeColor);
}

void PickListFont(QWidget *owner)
{
    const QPointer<QTreeWidget> list = pCurList;
    if (!list)
        return;
    const std::optional<QFont> chosen = ListDialogs::pickFont(list->font(), owner);
    if (chosen && list)
        ListLook::setFontFrom(list, *chosen);
}

} // namespace modGlobe

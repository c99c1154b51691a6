#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <functional>
#include <optional>

class QMenu;
class QPoint;
class QWidget;

// The list popup menu of the main window acts on the current list (pCurList). The four list windows make their
// list current when they are activated and show the menu when the right mouse button goes down in it.
namespace modGlobe {

// The main window's list popup menu, which the functions below tick and show (nothing while there is none).
void SetListMenu(QMenu *menu);

// Makes list the current list with its print title (the subscriber list "用户资料", the search "用户查询资料", the
// saved queries "查询资料", the general list window its title).
void SetCurrentList(QTreeWidget *list, const QString &tag);
// Sets the ticks of 多行选择, 整行选择, 网格行 and 随意选择 from the current list.
void SyncListMenus();
// Shows the list popup menu at a global position (nothing without a main window's menu).
void ShowListMenu(const QPoint &globalPos);

// The colour and font dialogs, preset from the current list; a cancel leaves the list as it was.
void PickListBackColor(QWidget *owner = nullptr);
void PickListForeColor(QWidget *owner = nullptr);
void PickListFont(QWidget *owner = nullptr);

} // namespace modGlobe

// The colour and font dialogs go through here, so that tests answer them instead of a person.
namespace ListDialogs {

// Returns the chosen colour, or the preset colour when cancelled.
using ColorPicker = std::function<QColor(const QColor &preset, QWidget *owner)>;
// Returns the chosen font, or nothing when cancelled.
using FontPicker = std::function<std::optional<QFont>(const QFont &preset, QWidget *owner)>;

// An empty function restores the real dialog.
void setColorPicker(ColorPicker picker);
void setFontPicker(FontPicker picker);

QColor pickColor(const QColor &preset, QWidget *owner);
std::optional<QFont> pickFont(const QFont &preset, QWidget *owner);

} // namespace ListDialogs

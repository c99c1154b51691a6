#pragma once

#include <functional>

class QAction;
class QMenu;

// A menu reports the item under the pointer through hovered() only while that item is enabled, so a disabled
// item's hint would never show. This watches the pointer over the menu itself and hands on every item it comes to
// rest on, enabled or not (separators and empty space excluded), once per item.
void WatchMenuHighlight(QMenu *menu, std::function<void(QAction *)> onHighlight);

#pragma once

#include <QVariant>

class QObject;

// A content item that stands for an input box rather than for its text: the layout reads the box's text each time
// it draws, so a preview that is repainted follows what the box holds. Once the box is gone the item keeps the
// text it read last.
namespace basPrintTv {

QVariant LiveText(QObject *box);
// The value an item prints as: the box's current text for a live item, the item itself otherwise.
QVariant Resolve(const QVariant &item);

} // namespace basPrintTv

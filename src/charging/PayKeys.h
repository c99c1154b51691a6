#pragma once

#include <QString>

class QLineEdit;

// Key filters of the payment window's amount boxes.
namespace PayKeys {

inline const QString kUnsigned = QStringLiteral("0.。123456789"); // months, late fee, discount
inline const QString kSigned = QStringLiteral("0123456789.。-"); // extra fee, handed over

// The character a typed key enters into box, or an empty text when the key is dropped. Backspace always passes;
// "。" enters as "."; a box whose characters are only digits and the point takes one point at most (counting
// the text that the key does not replace).
QString FilterKey(const QString &typed, const QString &allowed, const QLineEdit *box);

} // namespace PayKeys

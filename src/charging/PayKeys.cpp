/*
 * Turns one typed character into the text an amount box should receive, with an empty result
 * meaning the key is dropped.
 */
#include "PayKeys.h"

#include "core/modGlobeForms.h"

#include <QLineEdit>

namespace PayKeys {

QString FilterKey(const QString &typed, const QString &allowed, const QLineEdit *box)
{
    if (typed.size() != 1)
        return QString();
    QChar key = typed.at(0);
    if (modGlobe::FilterKey(key, allowed, true).isNull())
        return QString();
    const bool unsignedBox = !allowed.contains(QLatin1Char('-'));
    if (unsignedBox && key == QLatin1Char('.') && box) {
        QString kept = box->text();
        // Selected text is about to be replaced, so typing "." over the selected point of "1.5"
        // still passes.
        if (box->hasSelectedText())
            kept.remove(box->selectionStart(), box->selectedText().size());
        if (kept.contains(QLatin1Char('.')))
            return QString();
    }
    return QString(key);
}

} // namespace PayKeys

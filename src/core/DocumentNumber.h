#pragma once

#include <QString>
#include <functional>

// Receipt numbers and work-order numbers follow one rule. A setting holds the last number used as decimal digits
// with leading zeros; the counter is that value plus one; a number is offered by padding the counter to the width
// of the last text (a counter with more digits widens the text for good). Numbers are unique in the data file only
// through the table's unique index: a number another workstation took meanwhile is skipped when storing.
class DocumentNumber
{
public:
    DocumentNumber() = default;
    // From the setting's text, the last number used. A text without a leading number counts as 0.
    static DocumentNumber fromLastUsed(const QString &lastUsed);
    // Section "System" of the settings, default "0000001".
    static DocumentNumber load(const QString &settingKey);

    // The number text: at load the last number used, then the number offered or stored.
    QString text() const { return m_text; }
    qint64 counter() const { return m_counter; }

    // Formats the counter to the width of the text and makes that the text.
    QString offer();
    // The record carrying text() is stored: the counter moves on (the text stays the number just used).
    void advance() { ++m_counter; }
    // text() exists already: the counter moves on and the next number is offered.
    QString renumber();

    static QString format(qint64 counter, int width);

private:
    QString m_text;
    qint64 m_counter = 1;
};

// Runs store(number) with number.offer()'s text until it succeeds; on a duplicate key (3022) renumbers and tries
// again, calling onRenumbered(new text) first. Any other error propagates, leaving number renumbered as far as it
// went. On success number.advance() has run and the number text used is returned.
QString storeWithRenumbering(DocumentNumber &number, const std::function<void(const QString &)> &store,
    const std::function<void(const QString &)> &onRenumbered = {});

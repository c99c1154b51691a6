#include "DocumentNumber.h"

#include "Settings.h"
#include "engine/EngineError.h"

namespace {

// The leading decimal number of a text; blanks are skipped, anything else ends it.
qint64 leadingNumber(const QString &text)
{
    qint64 v = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        if (v > (qint64(1) << 55))
            break;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

DocumentNumber DocumentNumber::fromLastUsed(const QString &lastUsed)
{
    DocumentNumber n;
    n.m_text = lastUsed;
    n.m_counter = leadingNumber(lastUsed) + 1;
    return n;
}

DocumentNumber DocumentNumber::load(const QString &settingKey)
{
    return fromLastUsed(GetSetting(QStringLiteral("System"), settingKey, QStringLiteral("0000001")));
}

QString DocumentNumber::format(qint64 counter, int width)
{
    return QString::number(counter).rightJustified(width, QLatin1Char('0'));
}

QString DocumentNumber::offer()
{
    m_text = format(m_counter, int(m_text.size()));
    return m_text;
}

QString DocumentNumber::renumber()
{
    ++m_counter;
    return offer();
}

QString storeWithRenumbering(DocumentNumber &number, const std::function<void(const QString &)> &store,
    const std::function<void(const QString &)> &onRenumbered)
{
    // No cap on the retries: a workstation whose counter lags far behind the numbers already stored must still
    // get through, and a failed attempt would otherwise leave it behind the same wall at the next try.
    QString text = number.offer();
    for (;;) {
        try {
            store(text);
            break;
        } catch (const engine::EngineError &e) {
            if (e.number() != engine::ErrDuplicateKey)
                throw;
            text = number.renumber();
            if (onRenumbered)
                onRenumbered(text);
        }
    }
    number.advance();
    return text;
}

/*
 * Holds case-folded texts in a set: after add("Abc"), add("ABC") finds the same key and returns
 * false.
 */
#include "SeenValues.h"

namespace dupcheck {

QString SeenValues::keyOf(const QString &text)
{
    return text.toCaseFolded();
}

bool SeenValues::add(const QString &text)
{
    const QString key = keyOf(text);
    if (m_keys.contains(key))
        return false;
    m_keys.insert(key);
    return true;
}

bool SeenValues::contains(const QString &text) const
{
    return m_keys.contains(keyOf(text));
}

} // namespace dupcheck

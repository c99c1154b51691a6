#pragma once

#include <QSet>
#include <QString>

namespace dupcheck {

// The values met so far in one check, keyed by their text; two texts that differ only in letter case are one key.
class SeenValues
{
public:
    // False when the key is already held (the value was seen before); the collection is then unchanged.
    bool add(const QString &text);
    bool contains(const QString &text) const;
    int count() const { return int(m_keys.size()); }

private:
    static QString keyOf(const QString &text);
    QSet<QString> m_keys;
};

} // namespace dupcheck

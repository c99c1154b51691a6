/*
 * Reads the start values of the checker from its INI store, falling back to a default when the
 * store reports an error or lacks the key.
 */
#include "CheckerSettings.h"

#include <QSettings>

namespace dupcheck {

namespace {

QString read(const char *key, const QString &defaultValue)
{
    const QString application = QString::fromUtf16(kSettingsApplication);
    const QSettings store(QSettings::IniFormat, QSettings::UserScope, application, application);
    if (store.status() != QSettings::NoError)
        return defaultValue;
    const QVariant value = store.value(QLatin1String(kSettingsSection) + QLatin1Char('/') + QLatin1String(key));
    // A missing key gives an invalid QVariant, which tells it from a stored value.
    return value.isValid() ? value.toString() : defaultValue;
}

} // namespace

QString configuredDataPath()
{
    return read(kDataPathKey, QString());
}

QString configuredPassword()
{
    return read(kPasswordKey, QString::fromLatin1(kDefaultPassword));
}

} // namespace dupcheck

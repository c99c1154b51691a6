/*
 * Keeps text settings in a per-user INI file through QSettings and converts them on reading. Every
 * call opens its own QSettings object and the writers sync before they return, so nothing is held
 * between calls. The typed readers all go through GetSetting() and convert the text it returns.
 */
#include "Settings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

namespace {

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ostrivan"),
                     QStringLiteral("Ostrivan"));
}

QString fullKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

} // namespace

QString GetSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    const QVariant v = store().value(fullKey(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString &section, const QString &key, const QString &value)
{
    QSettings s = store();
    s.setValue(fullKey(section, key), value);
    s.sync();
}

void DeleteSetting(const QString &section, const QString &key)
{
    QSettings s = store();
    s.remove(fullKey(section, key));
    s.sync();
}

bool GetSettingBool(const QString &section, const QString &key, bool defaultValue)
{
    // A missing key reads as empty text, which matches no word below and so ends at the default; a
    // number such as 2 does the same.
    const QString t = GetSetting(section, key).trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1")
        || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return defaultValue;
}

int GetSettingInt(const QString &section, const QString &key, int defaultValue)
{
    bool ok = false;
    const int v = GetSetting(section, key).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

double GetSettingDouble(const QString &section, const QString &key, double defaultValue)
{
    bool ok = false;
    // The C locale keeps the decimal point a dot whatever the computer's regional settings are.
    const double v = QLocale::c().toDouble(GetSetting(section, key).trimmed(), &ok);
    return ok ? v : defaultValue;
}

int GetSettingListChoice(const QString &section, const QString &key)
{
    const QString text = GetSetting(section, key, QStringLiteral("0"));
    // Only the digits in front count, so the wording after them may change without losing the
    // choice. A number too large for an int gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString databasePassword()
{
    return GetSetting(QStringLiteral("App"), QStringLiteral("DbPassword"), QStringLiteral("86204718620471"));
}

QString initialPassword()
{
    return GetSetting(QStringLiteral("App"), QStringLiteral("InitialPassword"), QStringLiteral("579"));
}

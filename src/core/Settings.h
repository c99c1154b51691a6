#pragma once

#include <QString>

// The per-user settings store, application "Ostrivan": one section, one key, a text value.
// Each reader converts the text with its own default, as the windows always did.
QString GetSetting(const QString &section, const QString &key, const QString &defaultValue = QString());
void SaveSetting(const QString &section, const QString &key, const QString &value);
void DeleteSetting(const QString &section, const QString &key);

// Readers with the conversions the windows use. A Boolean is stored as "True"/"False"; "1"/"0" and
// "-1" are read too.
bool GetSettingBool(const QString &section, const QString &key, bool defaultValue);
int GetSettingInt(const QString &section, const QString &key, int defaultValue);
double GetSettingDouble(const QString &section, const QString &key, double defaultValue);
// A choice from a numbered list, stored as the chosen text ("0-缺省格式", "1-Velsor格式"): its leading number; 0 when
// nothing is stored or the text starts with no number.
int GetSettingListChoice(const QString &section, const QString &key);
QString boolText(bool value);

// The delivered values; each can be replaced in section "App".
QString databasePassword(); // key DbPassword
QString initialPassword(); // key InitialPassword

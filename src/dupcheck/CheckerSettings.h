#pragma once

#include <QString>

namespace dupcheck {

// The checker keeps its own settings store, apart from the main program's: it never writes it.
// INI format in the user scope, so a test can move it with QSettings::setPath.
inline constexpr char16_t kSettingsApplication[] = u"Qarn收费系统";
inline constexpr char kSettingsSection[] = "App";
inline constexpr char kDataPathKey[] = "DataPath";
inline constexpr char kPasswordKey[] = "DbPassword";
// The password of the delivered data files; a site that changes it sets DbPassword.
inline constexpr char kDefaultPassword[] = "86204718620471";

// Full path of the data file offered at start; empty when none is stored or the store cannot be read.
QString configuredDataPath();
// The database password offered at start.
QString configuredPassword();

} // namespace dupcheck

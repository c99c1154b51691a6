#pragma once

#include <QIcon>

// What both programs set up before their first window: Qt's own texts (standard buttons, file, font, page-setup
// and print dialogs, the text boxes' context menu) in Chinese, the Chinese (China) locale whatever the machine's,
// and the program's icon.
namespace DesktopStart {

// Fixes the locale and installs Qt's Chinese (Simplified) translation; false when the translation is not installed.
bool InstallChineseTexts();
// The program's own icon, drawn as SVG; null when the image plugin for SVG is missing.
QIcon ProgramIcon();
// Both of the above, the icon as every window's default, and the real dialogs behind the seams.
void Prepare();

} // namespace DesktopStart

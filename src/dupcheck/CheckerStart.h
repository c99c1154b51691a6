#pragma once

#include <QIcon>

// What the duplicate checker sets up before its window, on its own (it shares no code with kardu): the Chinese
// (China) locale whatever the machine's, Qt's own texts in Chinese (a text box's context menu), and its icon.
namespace CheckerStart {

// True when Qt's Chinese translation is installed. Once is enough; a second call changes nothing.
bool Prepare();
// The program's icon, drawn as SVG; null when the image plugin for SVG is missing.
QIcon ProgramIcon();

} // namespace CheckerStart

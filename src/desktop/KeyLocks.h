#pragma once

#include <QString>
#include <functional>
#include <optional>

class QObject;

// The Caps Lock and Num Lock states, read from the platform where it tells them (on X11 through the keyboard
// extension's indicators). Elsewhere (offscreen, Wayland) a state is unknown, and the status panels stay empty
// rather than show a text that may be false: passwords are case-sensitive.
namespace KeyLocks {

struct State
{
    std::optional<bool> caps;
    std::optional<bool> num;
};

using Reader = std::function<State()>;
// Replaces the platform's reader (tests); an empty reader restores it.
void setReader(Reader reader);
State read();

// Runs onChange each time Caps Lock or Num Lock is released anywhere in the program, for as long as context lives.
void watchLockKeys(QObject *context, std::function<void()> onChange);

// The panel texts: "CAPS" / "NUM" while the key's lock is on; empty while it is off or not known.
QString capsText(const State &state);
QString numText(const State &state);

} // namespace KeyLocks

#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace dupcheck {

// The text a field value is compared and listed by, or nothing when the value has no text form (Null, binary).
// Numbers: up to 15 significant digits (7 for single-precision fields), so 3, 3.0 and a Long 3 are one value. Dates:
// "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss". Yes/no: "True" / "False".
std::optional<QString> textForm(const QVariant &value, int fieldType);

} // namespace dupcheck

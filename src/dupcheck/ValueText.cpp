/*
 * Turns a field value into the text by which duplicates are compared, choosing the form by the
 * variant's type and, for numbers, also by the declared field type.
 */
#include "ValueText.h"

#include "engine/Database.h"

#include <QDate>
#include <QDateTime>

namespace dupcheck {

namespace {

QString numberText(double value, int significantDigits)
{
    // Fifteen digits hide the binary noise of stored amounts (0.1 + 0.2 reads as 0.3), as users read them.
    return QString::number(value, 'g', significantDigits);
}

} // namespace

std::optional<QString> textForm(const QVariant &value, int fieldType)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        // A yes/no field may arrive as a number; any nonzero one, 1 or -1 alike, gives "True".
        if (fieldType == engine::dbBoolean)
            return value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // A single-precision 0.1 widened to double reads 0.100000001490116 at 15 digits; 7 digits
        // give 0.1 again.
        return numberText(value.toDouble(), fieldType == engine::dbSingle ? 7 : 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Handled ahead of the default branch, where a byte array would count as convertible to
    // QString and yield a text.
    case QMetaType::QByteArray:
        return std::nullopt;
    default:
        if (value.canConvert<QString>())
            return value.toString();
        return std::nullopt;
    }
}

} // namespace dupcheck

#pragma once

#include "printing/PrintSurface.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace printtest {

// The program's millimetre in twips.
constexpr double MmTw = 56.7;

inline std::optional<RecordingSurface::Op> findText(const RecordingSurface &s, const QString &text)
{
    for (const auto &op : s.ops())
        if (op.kind == RecordingSurface::Kind::Text && op.text == text)
            return op;
    return std::nullopt;
}

inline int countKind(const RecordingSurface &s, RecordingSurface::Kind kind)
{
    int n = 0;
    for (const auto &op : s.ops())
        n += op.kind == kind ? 1 : 0;
    return n;
}

// A receipt's content list: ten items and the given charge lines.
inline QVariantList receiptContent(const QList<std::pair<QString, QString>> &lines = {})
{
    QVariantList c { QStringLiteral("0000042"), QStringLiteral("张三网吧"), QStringLiteral("0000123"),
        QStringLiteral("中山路8号"), QStringLiteral("网吧"), QStringLiteral("6612345"), QStringLiteral("陆佰零伍元整"),
        QStringLiteral("605.00"), QStringLiteral("备注甲"), QStringLiteral("收费员乙") };
    for (const auto &l : lines)
        c << l.first << l.second;
    return c;
}

} // namespace printtest

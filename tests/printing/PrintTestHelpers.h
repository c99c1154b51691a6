#pragma once

#include "printing/PrintSurface.h"
#include "printing/TblPrint.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace printtest {

// The program's millimetre in twips.
constexpr double MmTw = 56.7;

// A text and where a layout puts it: program millimetres from the page's corner at scale 1, margins 10 mm, title
// size 16.
struct Golden
{
    const char16_t *text;
    double x, y;
};

// The print scale and title size a layout is drawn at, as the settings hold them.
struct LayoutCase
{
    const char *scale;
    const char *titleSize;
};

// Draws content in a print mode through a print job onto a recording surface, as the job draws without a printer.
inline void drawThroughJob(long mode, const QVariantList &content, RecordingSurface &surface)
{
    TblPrint job;
    job.cContent = content;
    job.iPrintTvMode = mode;
    job.pObj = &surface;
    job.doPrint(0);
}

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

#pragma once

#include "printing/PrintSurface.h"
#include "printing/TblPrint.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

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

// Names a row "scale1_5_title16", so a failure says which settings it printed with.
inline std::string layoutCaseName(const ::testing::TestParamInfo<LayoutCase> &info)
{
    std::string scale = info.param.scale;
    std::replace(scale.begin(), scale.end(), '.', '_');
    return "scale" + scale + "_title" + info.param.titleSize;
}

// The size a text is set in: its own, except where the form's positions leave it less room than that size needs
// (then smaller, but not below 60 %).
inline void expectSetSize(double drawn, double size, bool crowded, const std::string &what)
{
    if (crowded) {
        EXPECT_LT(drawn, size) << what;
        EXPECT_GE(drawn, 0.6 * size - 1e-6) << what;
    } else {
        EXPECT_NEAR(drawn, size, 1e-6) << what;
    }
}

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

// A registration card: the nine values and the date of issue.
inline QVariantList cardContent()
{
    return { QStringLiteral("张三网吧"), QStringLiteral("2605200042"), QStringLiteral("6612345"),
        QStringLiteral("110101199001011234"), QStringLiteral("网吧"), QDate(2026, 5, 1), QStringLiteral("中山路8号"),
        QStringLiteral("300"), QDate(2026, 12, 31), QDate(2026, 12, 17) };
}

// A relocation record with the date and address in one of its three rows.
inline QVariantList relocationRecordContent(int slot, const QVariant &address = QStringLiteral("新华路12号"))
{
    QVariantList c;
    for (int i = 1; i <= 3; ++i)
        if (i == slot)
            c << QVariant(QDate(2026, 12, 17)) << address;
        else
            c << QString() << QString();
    return c;
}

// A relocation order: every item holds a text of its own, so that each can be told where it went.
inline QVariantList workOrderContent()
{
    return QVariantList { QStringLiteral("迁户"), QStringLiteral("企业专线"), QStringLiteral("0000015"),
        QStringLiteral("A0042"), QStringLiteral("网吧专线"), QStringLiteral("张三网吧"), QStringLiteral("星光公司"),
        QStringLiteral("10.0.0.8"), QStringLiteral("李四"), QStringLiteral("6612345"), QStringLiteral("加急"),
        QStringLiteral("原终端地址:东街1号"), QStringLiteral("新终端地址:西街2号"), QDate(2008, 5, 25),
        QDate(2008, 5, 26), QDate(2026, 12, 17), QString(), QString() };
}

struct PdfWord
{
    QString text;
    double xMin, yMin, xMax, yMax; // points
    int page; // from 0
};

// The words pdftotext reads from a PDF, with their boxes, page by page.
inline QList<PdfWord> readWords(const QString &pdf)
{
    const QString html = pdf + ".html";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, html });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QFile f(html);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    const QStringList pages = text.split(QStringLiteral("<page ")).mid(1);
    for (int page = 0; page < pages.size(); ++page) {
        for (auto it = word.globalMatch(pages[page]); it.hasNext();) {
            const auto m = it.next();
            words << PdfWord { m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                m.captured(3).toDouble(), m.captured(4).toDouble(), page };
        }
    }
    return words;
}

} // namespace printtest

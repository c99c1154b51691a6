#include "FormPage.h"

#include "PrintSurface.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace basPrintTv {

namespace {

constexpr double Unlimited = std::numeric_limits<double>::infinity();
// Positions planned and printed are computed alike; they match within this much.
constexpr double Same = 0.01;

FormPage *&currentPage()
{
    static FormPage *page = nullptr;
    return page;
}

double emOf(double size)
{
    return size * 20.0;
}

// A text keeps a tenth of an em clear of the next text on its line and of a rule, a line of text a twentieth of an
// em above the next.
double textGap(double em)
{
    return em / 10;
}
double ruleGap(double em)
{
    return em / 10;
}
double lineGap(double em)
{
    return em / 20;
}

class Measure
{
public:
    Measure(const PrintSurface &surface, double size) : m_surface(surface), m_size(size) { }
    double operator()(const QString &text) const { return m_surface.textWidthAt(text, m_size); }

private:
    const PrintSurface &m_surface;
    double m_size;
};

// The longest start of text from pos (with suffix after it) that is no wider than room, never ending in half of a
// pair; 0 when not even one character fits.
int longestFit(const Measure &width, const QString &text, int pos, double room, const QString &suffix = {})
{
    int lo = 0, hi = int(text.size()) - pos;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (width(text.mid(pos, mid) + suffix) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && pos + lo < text.size() && text.at(pos + lo - 1).isHighSurrogate())
        --lo;
    return lo;
}

struct Segment
{
    int start, end; // the characters a line holds, blanks at its end left out
};

// Breaks a text into lines no wider than room, at the places a line may break (between ideographs, after blanks
// and punctuation), and inside a word only when the word alone is wider than the room. Empty when not even one
// character fits.
QVector<Segment> wrap(const Measure &width, const QString &text, double room)
{
    QVector<Segment> lines;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int pos = 0;
    const int n = int(text.size());
    while (pos < n) {
        while (!lines.isEmpty() && pos < n && text.at(pos).isSpace())
            ++pos;
        if (pos >= n)
            break;
        int k = longestFit(width, text, pos, room);
        if (k == 0)
            return {};
        if (pos + k < n) {
            breaks.setPosition(pos + k);
            if (!breaks.isAtBoundary()) {
                const qsizetype b = breaks.toPreviousBoundary();
                if (b > pos)
                    k = int(b - pos);
            }
        }
        int end = pos + k;
        while (end > pos && text.at(end - 1).isSpace())
            --end;
        lines.push_back({ pos, end });
        pos += k;
    }
    return lines;
}

QStringList linesOf(const QString &text, const QVector<Segment> &segments)
{
    QStringList lines;
    for (const Segment &s : segments)
        lines << text.mid(s.start, s.end - s.start);
    return lines;
}

// The start of text from pos that fits room with the cut mark after it, with the mark.
QString cutToFit(const Measure &width, const QString &text, int pos, double room)
{
    const QString mark { QChar(CutMark) };
    const int k = longestFit(width, text, pos, room, mark);
    QString head = text.mid(pos, k);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    if (head.isEmpty() && width(mark) > room)
        return {};
    return head + mark;
}

double linesHeight(int lines, double size)
{
    return emOf(size) + (lines - 1) * LinePitch * emOf(size);
}

} // namespace

double ReadableMinimum(double size, double r, double share)
{
    return std::min(size, std::max(share * size, 6.0 * r));
}

FittedText FitText(
    const PrintSurface &surface, const QString &text, double size, double minSize, double width, double height)
{
    FittedText fitted;
    fitted.size = size;
    if (text.isEmpty())
        return fitted;
    minSize = std::min(minSize, size);
    // Blanks at the end (a number prints with one after it) cover nothing and need no room.
    QString inked = text;
    while (!inked.isEmpty() && inked.back().isSpace())
        inked.chop(1);
    if (inked.isEmpty()) {
        fitted.lines << text;
        return fitted;
    }
    // A text that starts beyond the paper has no room at all.
    if (width <= 0 || height <= 0) {
        fitted.cut = true;
        return fitted;
    }

    // One line, shrunk as far as the minimum allows. Advances do not shrink exactly in proportion to the size, so
    // the size comes down until the text fits.
    double one = std::min(size, height / 20.0);
    const double full = Measure(surface, one)(inked);
    if (full > width && full > 0) {
        one *= width / full;
        for (int i = 0; i < 8 && Measure(surface, one)(inked) > width; ++i)
            one *= width / Measure(surface, one)(inked) * 0.995;
    }
    if (one >= minSize) {
        fitted.size = one;
        fitted.lines << text;
        return fitted;
    }

    // Wrapped within the room, at the largest size whose lines the room's height holds.
    QVector<double> sizes;
    for (double s = size; s > minSize; s *= 0.95)
        sizes << s;
    sizes << minSize;
    for (double s : sizes) {
        if (emOf(s) > height)
            continue;
        const QVector<Segment> lines = wrap(Measure(surface, s), text, width);
        if (!lines.isEmpty() && linesHeight(int(lines.size()), s) <= height) {
            fitted.size = s;
            fitted.lines = linesOf(text, lines);
            return fitted;
        }
    }

    // As many lines as fit, the last one cut. A room lower than one line at the minimum takes one line at the
    // size its height allows, rather than reach into the text below.
    double s = minSize;
    if (emOf(s) > height)
        s = std::max(height / 20.0, 0.5);
    const Measure measure(surface, s);
    const int fit = std::max(1, int(std::floor((height - emOf(s)) / (LinePitch * emOf(s)) + 1e-9)) + 1);
    fitted.size = s;
    const QVector<Segment> segments = wrap(measure, text, width);
    if (segments.size() <= fit) {
        fitted.lines = linesOf(text, segments);
        fitted.cut = segments.isEmpty();
        if (segments.isEmpty() && measure(QString(QChar(CutMark))) <= width)
            fitted.lines << QString(QChar(CutMark));
        return fitted;
    }
    fitted.cut = true;
    fitted.lines = linesOf(text, segments.mid(0, fit - 1));
    const QString last = cutToFit(measure, text, segments.at(fit - 1).start, width);
    if (!last.isEmpty())
        fitted.lines << last;
    return fitted;
}

// ---------------------------------------------------------------------------------------------------------------

FormPage::FormPage() : m_previous(currentPage())
{
    currentPage() = this;
}

FormPage::~FormPage()
{
    currentPage() = m_previous;
}

FormPage *FormPage::current()
{
    return currentPage();
}

void FormPage::rule(double x1, double y1, double x2, double y2)
{
    m_rules.push_back({ x1, y1, x2, y2 });
}

void FormPage::box(double x1, double y1, double x2, double y2)
{
    rule(x1, y1, x2, y1);
    rule(x2, y1, x2, y2);
    rule(x1, y2, x2, y2);
    rule(x1, y1, x1, y2);
}

void FormPage::text(double x, double y, double size, bool label)
{
    m_slots.push_back({ x, y, emOf(size), false, label });
}

void FormPage::title(double centreX, double y, double size)
{
    m_slots.push_back({ centreX, y, emOf(size), true, false });
}

const FormPage::Slot *FormPage::find(double x, double y) const
{
    for (const Slot &s : m_slots)
        if (std::abs(s.x - x) < Same && std::abs(s.y - y) < Same)
            return &s;
    return nullptr;
}

double FormPage::nextTextRight(const Slot &s, double top, double bottom) const
{
    double right = Unlimited;
    for (const Slot &a : m_slots) {
        if (&a == &s || a.centred)
            continue;
        // A text that starts more than half a line above s stands on a line of its own, even where a large size
        // lets it reach down into s's line: it keeps above s (s is the next text below it), so it leaves s's width
        // alone.
        if (a.y < s.y - s.em / 2)
            continue;
        if (a.x > s.x + Same && a.y < bottom && a.y + a.em > top)
            right = std::min(right, a.x - textGap(s.em));
    }
    return right;
}

double FormPage::rightOf(const Slot &s, double top, double bottom, double paperRight) const
{
    double right = paperRight - ruleGap(s.em);
    for (const Line &r : m_rules) {
        if (std::abs(r.x1 - r.x2) < Same && r.x1 > s.x + Same && std::max(r.y1, r.y2) > top
            && std::min(r.y1, r.y2) < bottom)
            right = std::min(right, r.x1 - ruleGap(s.em));
    }
    return std::min(right, nextTextRight(s, top, bottom));
}

double FormPage::halfWidthOf(const Slot &s, double paperLeft, double paperRight) const
{
    const double half = std::min(s.x - paperLeft, paperRight - s.x) - ruleGap(s.em);
    return std::min(half, nextTextRight(s, s.y, s.y + s.em) - s.x);
}

void FormPage::spanOf(const Slot &s, double paperRight, double &left, double &right) const
{
    if (s.centred) {
        const double half = halfWidthOf(s, 0, paperRight);
        left = s.x - half;
        right = s.x + half;
        return;
    }
    left = s.x;
    right = rightOf(s, s.y, s.y + s.em, paperRight);
}

double FormPage::bottomOf(const Slot &s, double left, double right, double paperRight, double paperBottom) const
{
    double bottom = paperBottom - ruleGap(s.em);
    for (const Line &r : m_rules) {
        if (std::abs(r.y1 - r.y2) < Same && r.y1 > s.y + Same && std::max(r.x1, r.x2) > left
            && std::min(r.x1, r.x2) < right)
            bottom = std::min(bottom, r.y1 - ruleGap(s.em));
    }
    for (const Slot &a : m_slots) {
        if (&a == &s || a.y <= s.y + Same)
            continue;
        double aLeft = 0, aRight = 0;
        spanOf(a, paperRight, aLeft, aRight);
        if (aRight > left && aLeft < right)
            bottom = std::min(bottom, a.y - lineGap(s.em));
    }
    return bottom;
}

FormPage::Room FormPage::roomOf(const Slot &s, double paperRight, double paperBottom) const
{
    double left = 0, right = 0;
    spanOf(s, paperRight, left, right);
    const double bottom = bottomOf(s, left, right, paperRight, paperBottom);
    // A rule or text that starts further down the room than the first line narrows it too.
    if (!s.centred)
        right = std::min(right, rightOf(s, s.y, bottom, paperRight));
    return { left, s.y, right, bottom };
}

bool FormPage::print(PrintSurface &p, double scale, double x, double y, const QString &text)
{
    const QRectF paper = p.paper();
    const double paperRight = paper.isEmpty() ? Unlimited : paper.right();
    const double paperBottom = paper.isEmpty() ? Unlimited : paper.bottom();
    const Slot *s = find(x, y);
    if (!s)
        return false;
    const Room room = roomOf(*s, paperRight, paperBottom);
    const double size = p.fontSize();
    const double minimum = ReadableMinimum(size, scale, s->label ? 0.5 : 0.6);
    // A printer sets a size to whole device dots, which may make a text a few thousandths wider than measured.
    constexpr double DotSlack = 0.995;
    const FittedText fitted
        = FitText(p, text, size, minimum, (room.right - room.left) * DotSlack, room.bottom - room.top);
    p.setFontSize(fitted.size);
    double top = y;
    for (const QString &line : fitted.lines) {
        const double left = s->centred ? x - p.textWidth(line) / 2 : x;
        p.setCurrentX(left);
        p.setCurrentY(top);
        p.print(line);
        top += LinePitch * emOf(fitted.size);
    }
    p.setFontSize(size);
    if (fitted.lines.isEmpty()) {
        p.setCurrentX(0);
        p.setCurrentY(y + p.textHeight());
    }
    return true;
}

} // namespace basPrintTv

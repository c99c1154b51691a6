#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class PrintSurface;

// Every text of a printed form keeps to its own room: from where the form puts it up to the next text on its line,
// the next rule or the paper's edge, and down to the next text or rule below. A text that does not fit is set
// smaller, down to a readable minimum, then wrapped within the room, and what still does not fit is cut with "…",
// so that no text covers another and nothing is lost without a mark.
namespace basPrintTv {

// A text set into a room: the size it is set in (points), its lines from the top, and whether it was cut.
struct FittedText
{
    double size = 0;
    QStringList lines;
    bool cut = false;
};

// The mark that ends a text cut short.
inline constexpr char16_t CutMark = u'…';
// Lines of a wrapped text follow each other at this many ems.
inline constexpr double LinePitch = 1.1;

// Sets a text into a room of the given width and height (twips) in the surface's current font: on one line at its
// size when it fits, else on one line at the largest size down to minSize that fits, else wrapped at the largest
// size down to minSize at which all its lines fit, else at minSize in as many lines as the height holds, the last
// ending in "…". A room that cannot hold one line even at minSize takes one line at the size its height allows.
FittedText FitText(
    const PrintSurface &surface, const QString &text, double size, double minSize, double width, double height);

// The smallest size a text set at size points (at drawing scale r) is shrunk to: a share of its size (60 %; a
// label's 50 %), but not below 6 points on paper.
double ReadableMinimum(double size, double r, double share = 0.6);

// The plan of one page of a form: where each of its texts starts and where its rules run, whether they are drawn
// or already printed on the stationery. While a plan is being drawn, PrintAt sets a text that starts at a planned
// place into its room. Positions are twips on the surface.
class FormPage
{
public:
    FormPage();
    ~FormPage();
    FormPage(const FormPage &) = delete;
    FormPage &operator=(const FormPage &) = delete;

    // The plan being drawn now, or none.
    static FormPage *current();

    void rule(double x1, double y1, double x2, double y2);
    void box(double x1, double y1, double x2, double y2);
    // A text whose top-left corner stands at (x, y), set at size points. A fixed label of the form is short and
    // reads badly broken over lines, so it may come down to half its size before it is wrapped.
    void text(double x, double y, double size, bool label = false);
    // A title centred on centreX, its top at y.
    void title(double centreX, double y, double size);

    // Sets a text planned at (x, y) into its room on surface, drawn at scale (its readable minimum is on paper);
    // false when nothing is planned there.
    bool print(PrintSurface &surface, double scale, double x, double y, const QString &text);

private:
    struct Slot
    {
        double x, y, em;
        bool centred;
        bool label;
    };
    struct Line
    {
        double x1, y1, x2, y2;
    };
    struct Room
    {
        double left, top, right, bottom;
    };
    // The planned text at (x, y) (a title: at its centre), or none.
    const Slot *find(double x, double y) const;
    // The room of a planned text on a paper of the given extent (an unlimited extent does not limit it).
    Room roomOf(const Slot &s, double paperRight, double paperBottom) const;
    // Where the nearest text planned to the right of s, between top and bottom, leaves s room to (infinity: none).
    double nextTextRight(const Slot &s, double top, double bottom) const;
    double rightOf(const Slot &s, double top, double bottom, double paperRight) const;
    double halfWidthOf(const Slot &s, double paperLeft, double paperRight) const;
    double bottomOf(const Slot &s, double left, double right, double paperRight, double paperBottom) const;
    // Where a planned text reaches on its first line.
    void spanOf(const Slot &s, double paperRight, double &left, double &right) const;

    QVector<Slot> m_slots;
    QVector<Line> m_rules;
    FormPage *m_previous;
};

} // namespace basPrintTv

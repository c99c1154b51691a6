/*
 * Converts page settings between memory, Qt's page layout and the key=value text kept in a
 * recordset, and finds or stores that text by title. Saving goes through toText and loading
 * through fromText, which starts from the defaults and overwrites only what it can read. Loading
 * and saving cut the title the same way before they search, so they meet on the same row. Both
 * work on the caller's recordset and move its current row.
 */
#include "PageSettings.h"

#include "engine/Recordset.h"

#include <QSizeF>
#include <QStringList>

namespace report {

namespace {

const QString kTitle = QStringLiteral("Title");
const QString kSetup = QStringLiteral("Setup");
constexpr int kTitleSize = 255;

QString mm(qreal value)
{
    return QString::number(value, 'f', 2);
}

// Leaves *value alone when the text is no number, is negative or exceeds 2000 mm, so the caller's
// default survives a bad entry.
bool readMm(const QString &text, qreal *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok); // QString::toDouble reads the C locale
    if (!ok || v < 0 || v > 2000)
        return false;
    *value = v;
    return true;
}

// Titles that differ only after the 255th character share one setup, because searching and storing
// both use this cut form.
QString storedTitle(const QString &title)
{
    return title.left(kTitleSize);
}

} // namespace

QString PageSettings::toText() const
{
    // The size comes from the paper alone and is not turned with the orientation: A4 landscape
    // still writes width=210.00 and height=297.00.
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    QStringList lines;
    lines << QStringLiteral("orientation=%1")
                 .arg(orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    lines << QStringLiteral("paper=%1")
                 .arg(pageSize.id() == QPageSize::Custom ? QStringLiteral("Custom") : QPageSize::key(pageSize.id()));
    lines << QStringLiteral("width=%1").arg(mm(size.width()));
    lines << QStringLiteral("height=%1").arg(mm(size.height()));
    lines << QStringLiteral("left=%1").arg(mm(marginsMm.left()));
    lines << QStringLiteral("top=%1").arg(mm(marginsMm.top()));
    lines << QStringLiteral("right=%1").arg(mm(marginsMm.right()));
    lines << QStringLiteral("bottom=%1").arg(mm(marginsMm.bottom()));
    return lines.join(QLatin1Char('\n'));
}

PageSettings PageSettings::fromText(const QString &text)
{
    PageSettings s;
    QString paper;
    qreal width = 0, height = 0;
    // When a key occurs twice, the last readable value wins. Trimming each line also removes the
    // carriage return of Windows line ends.
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        qreal v = 0;
        if (key == QLatin1String("orientation")) {
            if (value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                s.orientation = QPageLayout::Landscape;
            else if (value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                s.orientation = QPageLayout::Portrait;
        } else if (key == QLatin1String("paper")) {
            // Only remembered here, because width and height may come on later lines and are
            // needed when the key turns out to be unknown.
            paper = value;
        } else if (key == QLatin1String("width") && readMm(value, &v)) {
            width = v;
        } else if (key == QLatin1String("height") && readMm(value, &v)) {
            height = v;
        } else if (key == QLatin1String("left") && readMm(value, &v)) {
            s.marginsMm.setLeft(v);
        } else if (key == QLatin1String("top") && readMm(value, &v)) {
            s.marginsMm.setTop(v);
        } else if (key == QLatin1String("right") && readMm(value, &v)) {
            s.marginsMm.setRight(v);
        } else if (key == QLatin1String("bottom") && readMm(value, &v)) {
            s.marginsMm.setBottom(v);
        }
    }
    bool known = false;
    if (!paper.isEmpty() && paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) != 0) {
        for (int id = 0; id < QPageSize::LastPageSize; ++id) {
            if (QPageSize::key(QPageSize::PageSizeId(id)).compare(paper, Qt::CaseInsensitive) == 0) {
                s.pageSize = QPageSize(QPageSize::PageSizeId(id));
                known = true;
                break;
            }
        }
    }
    // The measured size counts only when the paper key is missing, Custom or unknown. If either
    // side is 10 mm or less, the default A4 stays. QPageSize matches sizes loosely by default, so
    // 210 x 297 becomes A4 again.
    if (!known && width > 10 && height > 10)
        s.pageSize = QPageSize(QSizeF(width, height), QPageSize::Millimeter);
    // Margins that leave no room for the body are a damaged setup: fall back to the default margins.
    const QSizeF size = s.pageSize.size(QPageSize::Millimeter);
    // Margins apply to the sheet as turned, so the sides are swapped for landscape: A4 gives 297
    // across and 210 down.
    const qreal across = s.orientation == QPageLayout::Portrait ? size.width() : size.height();
    const qreal down = s.orientation == QPageLayout::Portrait ? size.height() : size.width();
    // At least 20 mm must remain each way. Left 150 and right 130 on portrait A4 make 280, more
    // than 210 - 20 = 190, so all four margins are reset, not just the offending pair.
    if (s.marginsMm.left() + s.marginsMm.right() > across - 20 || s.marginsMm.top() + s.marginsMm.bottom() > down - 20)
        s.marginsMm = PageSettings().marginsMm;
    return s;
}

QPageLayout PageSettings::toLayout() const
{
    QPageLayout layout(pageSize, orientation, marginsMm, QPageLayout::Millimeter);
    // In standard mode the paint area excludes the margins; full-page mode would let it cover the
    // whole sheet.
    layout.setMode(QPageLayout::StandardMode);
    return layout;
}

PageSettings PageSettings::fromLayout(const QPageLayout &layout)
{
    PageSettings s;
    s.orientation = layout.orientation();
    s.pageSize = layout.pageSize();
    s.marginsMm = layout.margins(QPageLayout::Millimeter);
    return s;
}

bool PageSettings::operator==(const PageSettings &other) const
{
    // The tolerance absorbs the rounding to two decimals in toText: 12.704 is stored as 12.70,
    // differs by 0.004 and still compares equal.
    auto near = [](qreal a, qreal b) { return qAbs(a - b) < 0.01; };
    // Paper is compared by size, not by key, so a custom sheet of 210 x 297 mm equals A4.
    const QSizeF a = pageSize.size(QPageSize::Millimeter), b = other.pageSize.size(QPageSize::Millimeter);
    return orientation == other.orientation && near(a.width(), b.width()) && near(a.height(), b.height())
        && near(marginsMm.left(), other.marginsMm.left()) && near(marginsMm.top(), other.marginsMm.top())
        && near(marginsMm.right(), other.marginsMm.right()) && near(marginsMm.bottom(), other.marginsMm.bottom());
}

bool loadPageSettings(engine::Recordset &setups, const QString &title, PageSettings *settings)
{
    setups.findFirst(kTitle, storedTitle(title));
    if (setups.noMatch())
        return false;
    // A row whose Setup is Null counts as no setup, and the caller's settings stay as they were.
    const QVariant text = setups.value(kSetup);
    if (text.isNull())
        return false;
    *settings = PageSettings::fromText(text.toString());
    return true;
}

void savePageSettings(engine::Recordset &setups, const QString &title, const PageSettings &settings)
{
    const QString key = storedTitle(title);
    // Written as a lambda because it may run twice. It searches again on each run, so the second
    // run can choose edit where the first chose addNew.
    auto write = [&] {
        setups.findFirst(kTitle, key);
        if (setups.noMatch()) {
            setups.addNew();
            setups.setValue(kTitle, key);
        } else {
            setups.edit();
        }
        setups.setValue(kSetup, settings.toText());
        setups.update();
    };
    try {
        write();
    } catch (const engine::EngineError &e) {
        // The standing recordset must not stay in the middle of an edit.
        if (setups.editMode() != engine::dbEditNone)
            setups.cancelUpdate();
        if (e.number() != engine::ErrDuplicateKey)
            throw;
        // Another workstation stored this title since the recordset was opened: update its row instead.
        setups.requery();
        // After the requery the search can find the other workstation's row and take the edit
        // branch. This call stands outside the try block, so an error from it goes to the caller
        // without a third attempt.
        write();
    }
}

} // namespace report

/*
 * Gives a QTreeWidget the settings of a list control: views, colours, grid lines, selection style
 * and a tag. What Qt has no setting for is stored as dynamic properties on the list itself, so it
 * lives and dies with the list. Colour changes and the hide-selection switch both pass through
 * applySelectionColours(), because the colours of an unfocused selection are derived from the
 * others. Apart from tag() and setTag(), the functions need a list that is not null.
 */
#include "ListLook.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <typeinfo>

namespace ListLook {

namespace {

const char *const kTag = "Tag";
const char *const kView = "View";
const char *const kGridLines = "GridLines";
const char *const kHideSelection = "HideSelection";
// The columns the list showed in report view, kept while another view shows only the first.
const char *const kReportColumns = "ReportColumns";

// Draws every cell as usual and, while the list asks for grid lines, a line under and to the right of it.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QWidget *view = option.widget;
        // The property is read at every paint, so switching the lines off needs a repaint but no
        // change of delegate.
        if (!view || !view->property(kGridLines).toBool())
            return;
        painter->save();
        // Width 0 is a cosmetic pen, one pixel wide at any scale. The painter is shared with the
        // cells drawn next, hence the save and restore around it.
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 0));
        const QRect r = option.rect;
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

// Colours the inactive selection like the background while the selection is to be hidden.
void applySelectionColours(QTreeWidget *list)
{
    QPalette p = list->palette();
    if (list->property(kHideSelection).toBool()) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
    } else {
        // The inactive selection takes the active colours, so the selected row looks the same with
        // and without focus.
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    }
    list->setPalette(p);
}

void setRole(QTreeWidget *list, QPalette::ColorRole role, const QColor &color)
{
    // An invalid colour changes nothing; it does not reset the list to its default.
    if (!color.isValid())
        return;
    QPalette p = list->palette();
    // Without a colour group this sets the role for the active, inactive and disabled states
    // alike, which is why the getters can read just the active one.
    p.setColor(role, color);
    list->setPalette(p);
    // A hidden selection is painted in copies of the background and text colours, so they are made
    // again after each change. If a white list turned yellow without this, its unfocused selected
    // row would remain a white bar.
    applySelectionColours(list);
}

} // namespace

QString tag(const QTreeWidget *list)
{
    return list ? list->property(kTag).toString() : QString();
}

void setTag(QTreeWidget *list, const QString &tag)
{
    if (list)
        list->setProperty(kTag, tag);
}

QColor backColor(const QTreeWidget *list)
{
    return list->palette().color(QPalette::Active, QPalette::Base);
}

void setBackColor(QTreeWidget *list, const QColor &color)
{
    setRole(list, QPalette::Base, color);
}

QColor foreColor(const QTreeWidget *list)
{
    return list->palette().color(QPalette::Active, QPalette::Text);
}

void setForeColor(QTreeWidget *list, const QColor &color)
{
    setRole(list, QPalette::Text, color);
}

void setFontFrom(QTreeWidget *list, const QFont &font)
{
    QFont f = list->font();
    f.setFamily(font.family());
    f.setBold(font.bold());
    // A font is sized in points or in pixels, and the measure not used reads -1: a font set to 12
    // pixels has pointSizeF() -1 and takes the second branch. Attributes not copied here, such as
    // strike-out, stay as the list had them.
    if (font.pointSizeF() > 0)
        f.setPointSizeF(font.pointSizeF());
    else if (font.pixelSize() > 0)
        f.setPixelSize(font.pixelSize());
    f.setItalic(font.italic());
    f.setUnderline(font.underline());
    list->setFont(f);
}

View view(const QTreeWidget *list)
{
    const QVariant v = list->property(kView);
    // A list on which setView() was never called counts as being in report view.
    return v.isValid() ? View(v.toInt()) : Report;
}

void setView(QTreeWidget *list, View mode)
{
    const View before = view(list);
    const int columns = list->columnCount();
    if (mode == Report) {
        if (before != Report) {
            // Back to the columns report view showed, not to every column: a chooser may have hidden some.
            const QVariantList shown = list->property(kReportColumns).toList();
            for (int c = 1; c < columns; ++c)
                list->setColumnHidden(c, !shown.contains(c));
        }
        list->header()->show();
        list->setRootIsDecorated(list->property("ReportRootDecorated").toBool());
    } else {
        // Only leaving report view records the columns. On a change between two other views they
        // are already hidden, and recording again would replace the saved set with an empty one.
        if (before == Report) {
            // With four columns of which column 2 is hidden, shown becomes 1 and 3; returning to
            // report view shows those two and keeps 2 hidden. Column 0 is visible in every view
            // and so is not recorded.
            QVariantList shown;
            for (int c = 1; c < columns; ++c)
                if (!list->isColumnHidden(c))
                    shown << c;
            list->setProperty(kReportColumns, shown);
            list->setProperty("ReportRootDecorated", list->rootIsDecorated());
        }
        for (int c = 1; c < columns; ++c)
            list->setColumnHidden(c, true);
        list->header()->hide();
        list->setRootIsDecorated(false);
    }
    const int extent = mode == Icon ? 32 : 16;
    list->setIconSize(QSize(extent, extent));
    list->setProperty(kView, int(mode));
}

bool gridLines(const QTreeWidget *list)
{
    return list->property(kGridLines).toBool();
}

void setGridLines(QTreeWidget *list, bool on)
{
    list->setProperty(kGridLines, on);
    // A list window's own delegate is left in place; the plain one is replaced by one that can draw the lines.
    QAbstractItemDelegate *current = list->itemDelegate();
    // The exact type is compared, so a derived delegate does not match. That includes
    // GridDelegate, and switching the lines on twice installs it once.
    if (on && current && typeid(*current) == typeid(QStyledItemDelegate))
        list->setItemDelegate(new GridDelegate(list));
    // Changing a dynamic property does not repaint the cells by itself.
    list->viewport()->update();
}

bool fullRowSelect(const QTreeWidget *list)
{
    return list->selectionBehavior() == QAbstractItemView::SelectRows;
}

void setFullRowSelect(QTreeWidget *list, bool on)
{
    list->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    list->setAllColumnsShowFocus(on);
}

bool multiSelect(const QTreeWidget *list)
{
    // Both modes that allow several rows count here, though setMultiSelect() itself only sets
    // ExtendedSelection.
    return list->selectionMode() == QAbstractItemView::ExtendedSelection
        || list->selectionMode() == QAbstractItemView::MultiSelection;
}

void setMultiSelect(QTreeWidget *list, bool on)
{
    list->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool hideSelection(const QTreeWidget *list)
{
    return list->property(kHideSelection).toBool();
}

void setHideSelection(QTreeWidget *list, bool on)
{
    list->setProperty(kHideSelection, on);
    applySelectionColours(list);
}

void fitColumns(QTreeWidget *list)
{
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->isColumnHidden(c))
            continue;
        // Fits first and caps afterwards: a column narrower than kMaxFittedColumnWidth keeps its
        // fitted width, a wider one is cut back to that limit. It is a single adjustment, so later
        // changes of content do not resize the columns.
        list->resizeColumnToContents(c);
        if (list->columnWidth(c) > kMaxFittedColumnWidth)
            list->setColumnWidth(c, kMaxFittedColumnWidth);
    }
}

} // namespace ListLook

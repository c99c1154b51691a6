#pragma once

#include <QLabel>

class QAbstractItemView;
class QComboBox;
class QLineEdit;

// A subscriber's values are as long as their fields allow (a name of 100 characters, an address of 255, a fee type of
// 50). A window shows them in boxes of the size it was laid out with: a value longer than its box is shortened with
// "…", and the whole value stays readable (the box's tool tip, the wider list of a combo box). A long value never
// widens a box, so no box moves out of the window, whatever the values.
namespace LongValues {

// A bordered label showing one value on one line. Its size follows the number of characters it was laid out for,
// never its value, and it is never squeezed below that size; text() is always the whole value.
class ValueLabel : public QLabel
{
public:
    explicit ValueLabel(QWidget *parent = nullptr, int characters = 10);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the value is wider than the label and shown shortened.
    bool isElided() const;
    // The text as drawn.
    QString shownText() const;
    // What the tool tip shows: the whole value while it is shortened, else the label's own tool tip.
    QString toolTipText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int m_characters;
};

// A combo box sized by the characters it was laid out for, not by its longest entry; its list opens as wide as its
// longest entry (within the screen), and while the chosen entry is shortened the box's tool tip shows it whole.
void keepInPlace(QComboBox *box, int characters = 10);
// A line edit showing a value longer than itself (it shows a part and scrolls): its tool tip shows the whole value.
void showWholeValue(QLineEdit *box);

// A list whose cells are cut by their columns: hovering over a shortened cell shows its whole text; a cell shown
// whole keeps the tool tip it has.
void showWholeCells(QAbstractItemView *view);

} // namespace LongValues

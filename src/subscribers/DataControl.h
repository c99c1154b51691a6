#pragma once

#include "SubscriberStore.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QToolButton;

// Navigation bar over a recordset: first, previous, next, last, with a caption between the arrows. The inputs
// bound to it show the current row (or the pending new row) and hand their values back for writing.
class DataControl : public QWidget
{
    Q_OBJECT
public:
    explicit DataControl(QWidget *parent = nullptr);

    void setRecordset(std::shared_ptr<engine::Recordset> rs);
    std::shared_ptr<engine::Recordset> recordset() const { return m_rs; }

    QString caption() const;
    void setCaption(const QString &caption);

    // Input kinds: QLineEdit, QComboBox, DateBox, QCheckBox.
    void bind(QWidget *input, const QString &field);

    // Characters the bound Text field holds; 0 for other fields and fields without a size. The boxes take longer
    // text as it comes (typed, pasted, committed): the form refuses it by name and size, so nothing is cut unseen.
    int fieldSize(const QString &field) const;

    // Shows the current row, the pending row, or blanks when there is no row.
    void showCurrent();
    // The inputs' values in binding order. A number box whose text is not a number throws (3421).
    subscribers::FieldValues boundValues() const;

    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    // Shows the row the recordset was moved to from outside the bar.
    void notifyMoved();
    // Reads the recordset again (after rows were removed from under it).
    void refresh();

signals:
    // The current row changed.
    void reposition();

private:
    void moved();
    QVariant valueOf(QWidget *input, const QString &field) const;
    void showValue(QWidget *input, const QString &field, const QVariant &value);

    std::shared_ptr<engine::Recordset> m_rs;
    QList<std::pair<QPointer<QWidget>, QString>> m_bound;
    QLabel *m_caption;
    QToolButton *m_first;
    QToolButton *m_prev;
    QToolButton *m_next;
    QToolButton *m_last;
};

#pragma once

#include <QDateEdit>
#include <QVariant>

// A date picker that can also hold no date (shown blank), for date fields that may be empty.
class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    // Null when the box holds no date.
    QVariant value() const;
    void setValue(const QVariant &value);
    bool isNull() const;

private:
    static QDate nullDate();
};

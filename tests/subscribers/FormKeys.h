#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

// Keys as the operator types them into a record form, and the input that has the focus.

// The input a focused widget belongs to: a combo box or date box may hand its focus to its own line edit.
inline QWidget *inputOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
            return p;
    return w;
}

inline void sendKey(QWidget *target, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

inline void releaseKey(QWidget *target, int key, const QString &text = QString())
{
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

#pragma once
#include <QApplication>
#include <QString>
#include <QTest>

namespace focusedkeys {

// Key events to whatever holds the focus, as a keyboard or a scanner sends them.
inline QWidget *focused() { return QApplication::focusWidget(); }

// Latin characters by their keys; Cyrillic ones as text with no key code.
inline void type(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(focused(), QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void press(Qt::Key key) { QTest::keyClick(focused(), key); }

// A scanner's barcode: its digits, then Enter.
inline void scan(const char *code)
{
    type(QString::fromLatin1(code));
    press(Qt::Key_Return);
}

}

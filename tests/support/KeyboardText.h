#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Typing any text, not only Latin-1 letters, as key presses. Header only, for the tests that
// link the interface.
namespace KeyboardText {

// One key press and release per character, carrying that character as the event's text
// (QTest::keyClicks refuses characters outside Latin-1, such as Persian digits).
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

} // namespace KeyboardText

#pragma once

#include "kit/DoubleStateTextBrowser.h"

// A flat text button that may show emoji: click (left button released inside, or Space),
// press, enter and leave signals and a hand cursor on hover. Owned by its parent widget; GUI
// thread.
class FlatButtonWithEmoji : public DoubleStateTextBrowser
{
    Q_OBJECT
public:
    explicit FlatButtonWithEmoji(QWidget *parent);
    // The text is shown as plain text, centred.
    FlatButtonWithEmoji(const QString &text, QWidget *parent);
    FlatButtonWithEmoji(const QString &text, const QSize &size, QWidget *parent);

signals:
    void onClick();
    void mousePressed();
    void mouseEntered();
    void mouseLeft();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

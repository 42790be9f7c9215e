#pragma once

#include <QWidget>

class QGraphicsColorizeEffect;
class QPropertyAnimation;
class QtMaterialIconButton;

// A top bar with a menu button, a lock button (shown while an app-lock passcode is set)
// and the logo; it darkens while the chat connection is down. No screen creates it (the
// side drawer took its place). GUI thread.
class TopMenu : public QWidget
{
    Q_OBJECT

public:
    static constexpr int IconSide = 26;
    static constexpr int AnimationDuration = 1000;

    explicit TopMenu(QWidget *parent = nullptr);

    QtMaterialIconButton *menuButton() const { return m_menu; }
    QtMaterialIconButton *lockButton() const { return m_lock; }
    QtMaterialIconButton *logoButton() const { return m_logo; }
    QGraphicsColorizeEffect *colorize() const { return m_colorize; }
    QPropertyAnimation *darkening() const { return m_darken; }
    QPropertyAnimation *restoring() const { return m_restore; }

signals:
    void menuClicked();
    void lockPressed();
    void kelvaniIconClicked();
    // Kept for the class's interface; nothing emits it.
    void debugClick();

public slots:
    void menuClickedSlot();
    void connected();
    void disconnected();
    void lockIconState(bool shown);

private:
    // Runs `animation` from the current strength unless it runs already, stopping `other`.
    void runStrength(QPropertyAnimation *animation, QPropertyAnimation *other);

    QtMaterialIconButton *m_menu = nullptr;
    QtMaterialIconButton *m_lock = nullptr;
    QtMaterialIconButton *m_logo = nullptr;
    QGraphicsColorizeEffect *m_colorize = nullptr;
    QPropertyAnimation *m_darken = nullptr;
    QPropertyAnimation *m_restore = nullptr;
};

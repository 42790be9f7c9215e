#pragma once

#include <QFrame>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The shade of an `SPopup`: black at 0.7 over the whole popup, fading in and out over
// 200 ms; a left click on it asks the popup to close. Owned by its `SPopup`; GUI thread.
class SPopupBase : public QFrame
{
    Q_OBJECT

public:
    static constexpr double ShadeOpacity = 0.7;
    static constexpr int FadeDuration = 200;

    explicit SPopupBase(QWidget *parent = nullptr);

    QGraphicsOpacityEffect *fade() const { return m_effect; }
    QPropertyAnimation *fadeAnimation() const { return m_animation; }

signals:
    void clicked();

public slots:
    void startShow();
    void startClose();
    void animationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QGraphicsOpacityEffect *m_effect = nullptr;
    QPropertyAnimation *m_animation = nullptr;
};

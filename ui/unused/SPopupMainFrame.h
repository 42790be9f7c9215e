#pragma once

#include <QWidget>

class QLabel;
class QParallelAnimationGroup;
class QScrollArea;
class QVBoxLayout;
class QtMaterialIconButton;

// The frame of an `SPopup`: a frameless popup window with a title and a close button over
// a scroll area of content, sliding and fading in over 200 ms and out the same way.
// Owned by its `SPopup`; GUI thread.
class SPopupMainFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ContentMinimumWidth = 300;
    static constexpr int AnimationDuration = 200;
    static constexpr int SlideOffset = 10;

    explicit SPopupMainFrame(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void addWidget(QWidget *widget);
    void addLayout(QLayout *layout);
    // Fits and centres the frame in its parent, then shows it.
    void open();
    // Centres the frame over its parent, which may have changed size.
    void centreInParent();

    QtMaterialIconButton *closeButton() const { return m_close; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *content() const { return m_content; }
    QParallelAnimationGroup *animation() const { return m_animation; }

signals:
    void popupOpened();
    void popupClosed();

public slots:
    void startShow();
    void startClose();
    void showEnd();

protected:
    // Closing by any road (the animation's end, or the window system closing a popup on
    // an outside click) announces `popupClosed` once.
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitToParent();

    QLabel *m_title = nullptr;
    QtMaterialIconButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QParallelAnimationGroup *m_animation = nullptr;
    bool m_open = false;
};

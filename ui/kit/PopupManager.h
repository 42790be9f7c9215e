#pragma once

#include <QPointer>
#include <QWidget>

class AbstractPopUp;
class QEventTransition;
class QPropertyAnimation;
class QtMaterialHoverStateMachine;

// The popup overlay "PopupTransparentArea": covers the whole main window, dims it and holds
// one popup page at a time, sliding it into the centre from the side the language gives.
// One instance, made on first use as a hidden child of the window registered through
// setMainWindow (any widget, so it works before the main window exists); pages shown stay
// its hidden children and are never deleted by it. GUI thread.
class PopupManager : public QWidget
{
    Q_OBJECT
public:
    // The window the overlay covers; registered before any page is shown.
    static void setMainWindow(QWidget *window);
    ~PopupManager() override;
    static PopupManager *instance();
    // Forgets the instance and detaches its active page; the old overlay stays a hidden
    // child of the window.
    static void deleteInstance();

    // Shows the page over the dimmed window; closeOnOutsideClick lets a left click beside
    // it close it, and that click then reaches what lies under it.
    static void showPopUp(AbstractPopUp *popup, bool closeOnOutsideClick);
    // Hides the active page and the overlay; false when no page was shown.
    static bool hideActivePopUp();
    static AbstractPopUp *activePopUp();
    static bool isActivePopUpHidden();
    // Whether the active page was shown closable (closeOnOutsideClick): only such a page
    // may be dismissed without its own answer.
    static bool isActivePopUpClosable();
    // Raises the overlay and the page while the overlay is enabled and a page is active.
    static void raiseActivePopUp();
    // Covers the window again and centres the page; the window calls it when resized.
    static void rearrange();

    void showWidgetPopup(AbstractPopUp *popup);
    void arrangeActivePopUp();
    void setCloseOnOutsideClick(bool close);
    // The dim layer's opacity now: 0 idle, 0.7 while a page is shown.
    double dimOpacity() const;

    // The overlay's dim and slide-in duration.
    static const int kAnimationDuration = 150;

public slots:
    bool hidePopUp();
    void showAnimationEnd();
    // For a hide animation's end: closes the page and the overlay as hidePopUp does.
    void hideAnimationEnd();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    // A page deleted while shown takes the overlay with it instead of leaving the window
    // dimmed and blocked.
    void activePopUpDestroyed();

private:
    explicit PopupManager(QWidget *window);

    // Hands a click that closed the page on to the widget under it, as a press and a release.
    void passClickOn(const QMouseEvent *event);
    void resizePopUp(QWidget *popup) const;
    QPoint centredPosition(const QWidget *popup) const;
    QSize windowSize() const;
    void removeDimTransitions();
    void stopShowAnimation();

    QPointer<AbstractPopUp> m_activePopUp;
    bool m_closeOnOutsideClick = true;
    // The running slide-in; it deletes itself when it stops.
    QPointer<QPropertyAnimation> m_showAnimation;
    QtMaterialHoverStateMachine *m_dim = nullptr;
    // The dim follows the active page's Show and Hide; these go when it hides.
    QEventTransition *m_dimIn = nullptr;
    QEventTransition *m_dimOut = nullptr;
};

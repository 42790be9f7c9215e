#pragma once

#include "model/entity/Contact.h"

#include <QTimer>
#include <QWidget>

class MenuItem;
class QPropertyAnimation;
class QtMaterialHoverStateMachine;
class SideMenu;

// The drawer's full-window layer: darkens the window behind it and slides the drawer panel
// in from the language's side and out again; a press on the darkened part closes it. The
// main window owns one as its child and fills it with rows; GUI thread.
class SlidingMenu : public QWidget
{
    Q_OBJECT
public:
    explicit SlidingMenu(QWidget *parent = nullptr);

    // The panel's width, set before every opening.
    void setMenuWidth(int width);
    int menuWidth() const { return m_menuWidth; }
    // The width for a screen whose available width is given: a fifth of it, at least
    // scale(250).
    static int menuWidthFor(int availableScreenWidth);
    void openMenu();
    void closeMenu();

    void addMenuItem(MenuItem *item);
    void addMenuWidget(QWidget *widget);
    void setContact(const Contact &contact);
    void showUpdateButton();

    SideMenu *sideMenu() const { return m_sideMenu; }
    QPropertyAnimation *animation() const { return m_animation; }
    // The backdrop's darkness now: 0 to kBackdropOpacity.
    double backdropOpacity() const;

    static constexpr int kSlideDuration = 150;
    static constexpr int kFadeDuration = 150;
    static constexpr double kBackdropOpacity = 0.5;

signals:
    void personalCloud(Contact contact);

public slots:
    void backButtonPressed();
    // Hides the panel at once; the layer follows when the backdrop has faded.
    void hideMenu();
    void showAnimation();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The panel's rectangle inside the layer, open or closed, on the language's side.
    QRect openRect() const;
    QRect closedRect() const;
    void slide(const QRect &from, const QRect &to);

    SideMenu *m_sideMenu = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    QtMaterialHoverStateMachine *m_hoverMachine = nullptr;
    int m_menuWidth = 0;
    // The slide-in after the backdrop has begun to darken, and the layer's hiding after it
    // has faded; each is stopped when the other way is taken first, so a quick reopening
    // is not hidden by an old close, nor a quick close undone by an old opening.
    QTimer m_showTimer;
    QTimer m_hideTimer;
};

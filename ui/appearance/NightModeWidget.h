#pragma once

#include <QWidget>

class QtMaterialHoverStateMachine;
class QtMaterialRippleOverlay;
class QtMaterialToggle;

// The night-mode row of the drawer: an icon, "Night mode" and a switch. Every change of the
// switch, by a click on it or anywhere on the row, is reported through clicked(); the
// owner answers with toggled(), which shows a toast and switches the theme 300 ms later.
// The switch mirrors the theme whenever the row is shown. Owned by its parent; GUI thread.
class NightModeWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSwitchDelayMs = 300;
    static constexpr int kHoverDuration = 150;
    static constexpr int kRippleRadiusDuration = 400;
    static constexpr int kRippleOpacityDuration = 550;
    static constexpr double kRippleStartOpacity = 0.2;

    explicit NightModeWidget(QWidget *parent = nullptr);

    // Whether the switch shows night mode.
    bool isNightMode() const;
    QtMaterialToggle *toggle() const { return m_toggle; }
    QtMaterialHoverStateMachine *hoverMachine() const { return m_hoverMachine; }
    QtMaterialRippleOverlay *rippleOverlay() const { return m_rippleOverlay; }

signals:
    void clicked();

public slots:
    // Brings the theme to the switch's state: enters or leaves night mode, or nothing when
    // the theme is there already (two quick changes cancel out).
    void handleNightMode();
    // Shows the please-wait toast and runs handleNightMode a moment later.
    void toggled();
    // The press ripple of a press on the switch, from its corner.
    void mousePressSlot();

protected:
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Taken here, so a press on the row does not reach the drawer behind it.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void initUi();
    void syncToggleState();
    void addRipple(const QPoint &centre);

    QtMaterialToggle *m_toggle = nullptr;
    QtMaterialHoverStateMachine *m_hoverMachine = nullptr;
    QtMaterialRippleOverlay *m_rippleOverlay = nullptr;
};

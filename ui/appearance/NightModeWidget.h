#pragma once

#include <QWidget>

class ToggleButton;

// The night-mode switch row at the bottom of the drawer: a click on the row is reported,
// and its owner answers with toggled(), which switches the theme. Owned by its parent;
// GUI thread.
class NightModeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NightModeWidget(QWidget *parent = nullptr);

    bool isNightMode() const;

signals:
    void clicked();

public slots:
    // Leaves night mode when it is on, enters it otherwise.
    void toggled();

protected:
    // Taken here, so a press on the switch does not reach the drawer behind it.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ToggleButton *m_toggle = nullptr;
};

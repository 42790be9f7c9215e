#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QTimer;

// Short transient notices over the main window: a dark pill with white text near its
// bottom edge that fades in, stays and fades out. One notice at a time; a new one replaces
// the old and starts the cycle again. Notices come as translation keys of its own context
// or as finished texts, always shown as plain text. One instance, a child of the window
// registered through setMainWindow; notices before that are dropped. GUI thread.
class ToastMessage : public QWidget
{
    Q_OBJECT
public:
    static ToastMessage *instance();
    // The window the toast shows over; the toast becomes its child.
    static void setMainWindow(QWidget *window);
    static void deleteInstance();

    // The time from a notice to the start of its fade-out (2000 ms) and the length of each
    // fade (200 ms).
    void setHoldInterval(int milliseconds);
    int holdInterval() const { return m_holdInterval; }
    void setFadeDuration(int milliseconds);
    int fadeDuration() const;

    QString text() const;
    // The toast's opacity now, 0 to 1.
    double opacity() const;

public slots:
    // Translates the key in the context "ToastMessage"; an unknown key shows as it is.
    void showToastMessage(const char *key);
    void showToastMessage(const QString &key);
    void showMessage(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void hideMessage();
    void hideAndLower();

private:
    ToastMessage();
    bool resolveMainWindow();
    void adjustPosition();

    QLabel *m_label = nullptr;
    QTimer *m_hideTimer = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    int m_holdInterval = 2000;
};

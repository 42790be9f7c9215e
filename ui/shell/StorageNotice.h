#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Tells the user, once each time the disk fills, in words, that nothing new can be saved,
// and once a run that part of the history stored on this device was found damaged: a
// notice card with an OK button over the window showing (the main window, or the sign-in
// wizard before it), one card at a time. It follows `StorageHealth`, and while the disk is
// full looks for room now and then, so that the next time it fills is told again; the
// application object makes it and checks the disk at start. GUI thread.
class StorageNotice : public QObject
{
    Q_OBJECT
public:
    explicit StorageNotice(QObject *parent = nullptr);

    // The window the notice shows over from now on.
    void setWindow(QWidget *window);
    // How many times the user was told so far.
    int timesTold() const { return m_timesTold; }
    // Whether the user was told of damaged history.
    bool damageTold() const { return m_damageTold; }
    // The notice's words, in the current language.
    static QString text();
    // The words of the damaged history's notice.
    static QString damageText();

    // How often a full disk is looked at for room, in milliseconds.
    static constexpr int ProbeIntervalMs = 5000;

private slots:
    void fullChanged(bool full);
    void historyDamaged();
    void tellWhenPossible();
    void probe();

private:
    QPointer<QWidget> m_window;
    // The disk is full and the user has not been told yet.
    bool m_pending = false;
    int m_timesTold = 0;
    // Part of the history was found damaged and the user has not been told yet.
    bool m_damagePending = false;
    bool m_damageTold = false;
    // Another card is open: the notice waits for it.
    QTimer m_retry;
    QTimer m_probe;
};

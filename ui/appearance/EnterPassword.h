#pragma once

#include "model/command/Command.h"

#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QtMaterialFlatButton;

// The app lock page: covers the main window while it is locked and lets it go when the set
// passcode is typed, or offers to sign out instead. It never holds the passcode: each check
// asks a fresh copy of the preferences. Wrong tries past the first few make the next try
// wait, longer each time, so a passcode cannot be guessed quickly here; a passcode stored in
// the legacy form is stored anew salted once it is typed right. A child of the main window
// for its whole life; GUI thread.
class EnterPassword : public QWidget
{
    Q_OBJECT
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    // From the kFreeTries-th wrong try on, the next try waits: the first delay, doubled by
    // each further wrong try, at most the longest; a right passcode ends the count.
    static constexpr int kFreeTries = 3;
    static constexpr qint64 kFirstDelayMs = 1000;
    static constexpr qint64 kLongestDelayMs = 60000;

    explicit EnterPassword(QWidget *parent = nullptr);

    // Tests put a clock of their own here; an empty one restores the steady clock.
    void setClock(Clock clock);

    QLineEdit *passwordInput() const { return m_passwordInput; }
    QtMaterialFlatButton *enterButton() const { return m_enterButton; }
    QtMaterialFlatButton *logoutButton() const { return m_logoutButton; }

signals:
    void unlockWindow();
    void logoutsignal();
    // Asks for the preferences to be saved, after a legacy passcode was stored anew.
    void command(Command cmd, QVariant var);

public slots:
    // An empty field does nothing; a wrong passcode shows a toast, and so does a try made
    // before the wait after a wrong one has passed, which is not checked; the field is emptied.
    void submitPressed();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    qint64 now() const;
    void wrongTry();
    void storeSaltedAnew(const QString &passcode);

    QLabel *m_title;
    QLineEdit *m_passwordInput;
    QtMaterialFlatButton *m_enterButton;
    QtMaterialFlatButton *m_logoutButton;
    QLabel *m_logo;
    Clock m_clock;
    int m_wrongTries = 0;
    // When the next try is checked again, on m_clock.
    qint64 m_nextTryAt = 0;
};

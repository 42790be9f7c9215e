#pragma once

#include "appearance/PasscodeTries.h"
#include "model/command/Command.h"

#include <QPixmap>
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
    using Clock = PasscodeTries::Clock;
    // The waits after wrong tries, counted with the settings' passcode popup.
    static constexpr int kFreeTries = PasscodeTries::kFreeTries;
    static constexpr qint64 kFirstDelayMs = PasscodeTries::kFirstDelayMs;
    static constexpr qint64 kLongestDelayMs = PasscodeTries::kLongestDelayMs;

    explicit EnterPassword(QWidget *parent = nullptr);

    // Tests put a clock of their own here (the process's passcode tries keep it); an empty
    // one restores the steady clock.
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
    void resizeEvent(QResizeEvent *event) override;

private:
    void storeSaltedAnew(const QString &passcode);
    // The logo takes what height the rest of the page leaves, up to its own side.
    void fitLogo();

    QLabel *m_title;
    QLineEdit *m_passwordInput;
    QtMaterialFlatButton *m_enterButton;
    QtMaterialFlatButton *m_logoutButton;
    QLabel *m_logo;
    QPixmap m_logoPicture;
};

#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QtMaterialFlatButton;

// The app lock page: covers the main window while it is locked and lets it go when the set
// passcode is typed, or offers to sign out instead. It never holds the passcode: each check
// asks a fresh copy of the preferences. A child of the main window for its whole life;
// GUI thread.
class EnterPassword : public QWidget
{
    Q_OBJECT
public:
    explicit EnterPassword(QWidget *parent = nullptr);

    QLineEdit *passwordInput() const { return m_passwordInput; }
    QtMaterialFlatButton *enterButton() const { return m_enterButton; }
    QtMaterialFlatButton *logoutButton() const { return m_logoutButton; }

signals:
    void unlockWindow();
    void logoutsignal();

public slots:
    // An empty field does nothing; a wrong passcode shows a toast; the field is emptied.
    void submitPressed();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_title;
    QLineEdit *m_passwordInput;
    QtMaterialFlatButton *m_enterButton;
    QtMaterialFlatButton *m_logoutButton;
    QLabel *m_logo;
};

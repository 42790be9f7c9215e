#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"

#include <QVariant>

#include <functional>

class CustomScrollArea;
class QLabel;
class QLineEdit;
class QtMaterialFlatButton;

// The settings page's passcode popup: sets a passcode, changes it or turns the lock off.
// It never writes the preferences itself: it hands the value to store on through
// newPassword (a stored form, or the no-passcode word), and then asks for the preferences
// to be saved at once, so that a lock just set survives a crash. The receiver of
// newPassword stores the value directly (both live on the GUI thread), so the save finds
// it there. Owned by the settings page; GUI thread.
class PasswordPopup : public AbstractPopUp
{
    Q_OBJECT
public:
    enum Mode { SetMode = 0, ChangeMode = 1, DisableMode = 2 };
    // Makes the stored form of a new passcode; empty when it cannot be made.
    using StoredFormMaker = std::function<QString(const QString &passcode)>;

    explicit PasswordPopup(QWidget *parent = nullptr);

    // Tests put a maker of their own here; an empty one restores the salted derivation.
    static void setStoredFormMaker(StoredFormMaker maker);

    // Fills the popup for a mode (another value only sets the texts every mode shares), at the
    // top of its fields and without the last opening's error line.
    void setMode(int mode);
    int mode() const { return m_mode; }

    QLineEdit *currentField() const { return m_currentField; }
    QLineEdit *newField() const { return m_newField; }
    QLineEdit *reenterField() const { return m_reenterField; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *errorLabel() const { return m_errorLabel; }
    CustomScrollArea *scrollArea() const { return m_scrollArea; }
    QtMaterialFlatButton *actionButton() const { return m_actionButton; }

signals:
    void newPassword(QString value);
    void command(Command cmd, QVariant var);

public slots:
    // Hides the popup; the fields keep what was typed.
    void backClicked();
    void doActionClicked();
    void clearAllInput();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *addField(QLayout *layout);
    // The first of the set and change rules that fails, as its message; empty when none does.
    QString newPasscodeError() const;
    void finish(const QString &value);
    // Stores the new field's passcode; false, with nothing stored, when its form cannot be made.
    bool storeNewPasscode();

    QWidget *m_content;
    CustomScrollArea *m_scrollArea = nullptr;
    QLabel *m_title;
    int m_mode = SetMode;
    QLineEdit *m_newField = nullptr;
    QLineEdit *m_reenterField = nullptr;
    QLineEdit *m_currentField = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_noteLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    QtMaterialFlatButton *m_actionButton = nullptr;
    QtMaterialFlatButton *m_backButton = nullptr;
};

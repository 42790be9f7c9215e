#pragma once

#include "kit/AbstractPopUp.h"

class QLabel;
class QtMaterialFlatButton;

// The one confirmation and notice popup: a rounded card with a message (plain text) and a
// No/Yes pair, a Continue or an OK button, shown through the popup manager and closed only
// by its buttons; Escape presses No, or the one button a notice has. Shared by every screen, so each question carries an applicator text that
// the answer returns unchanged; a caller acts only on its own. Created on first use and
// kept for the run (the popup manager's overlay becomes its parent); GUI thread, direct
// connections only.
class PopUpWarning : public AbstractPopUp
{
    Q_OBJECT
public:
    enum response { Yes = 0, No = 1 };
    Q_ENUM(response)
    // The buttons a question offers.
    enum ButtonsType { NoYesButtons = 0, ContinueButton = 1, OkButton = 2 };

    static PopUpWarning *instance();
    static void deleteInstance();

    // Sets the question; show hands the card to the popup manager at once (otherwise the
    // caller shows it later). type is a ButtonsType.
    static void showWarning(const QString &text, const QString &applicator, bool show = true,
                            int type = NoYesButtons);
    // The message is plain text: names and server texts in it are shown as they are.
    static void setText(const QString &text);
    static void setApplicator(const QString &applicator);
    // Another value changes nothing.
    static void setButtonsType(int type);

    QString text() const;
    QString applicator() const { return m_applicator; }

signals:
    // Sent after the card has hidden: No for the No button, Yes for Yes, Continue and OK.
    void popUpresponse(PopUpWarning::response answer, const QString &applicator);

public slots:
    void noButtonPressed();
    void yesButtonPressed();
    void continueButtonPressed();
    void okButtonPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PopUpWarning();
    static void createInstance();
    QtMaterialFlatButton *makeButton(const char *key);
    void answer(response value);

    QLabel *m_text = nullptr;
    QtMaterialFlatButton *m_yesButton = nullptr;
    QtMaterialFlatButton *m_noButton = nullptr;
    QtMaterialFlatButton *m_continueButton = nullptr;
    QtMaterialFlatButton *m_okButton = nullptr;
    QString m_applicator;
};

#pragma once

#include "signin/SignInFormPage.h"

#include <QTimer>

class CustomLineEdit;
class QHBoxLayout;
class QtMaterialIconButton;
class QVBoxLayout;

// The sign-in page that takes the activation code sent to the number (4 to 6 digits, sent
// by itself at 5), with a 59-second countdown before a new code by text message or by voice
// call can be asked for. Owned by the sign-in wizard, which shows it through startCodeEntry
// and reports failures back; GUI thread.
class EnterActivationCode : public SignInFormPage
{
    Q_OBJECT
public:
    // Seconds before the resend controls are offered.
    static constexpr int kCountdownSeconds = 59;

    explicit EnterActivationCode(QWidget *parent);

    // The typed code.
    QString activationCode() const;
    // Shows "+" and the number the code went to, empties the field and restarts the
    // countdown.
    void startCodeEntry(const QString &phoneNo);
    // Tells the user that the voice call asked for is on its way; the next request, code
    // or error takes the line away.
    void showVoiceCallNotice();
    const QLabel *voiceCallNoticeLabel() const { return voiceCallNotice; }

signals:
    void showMobileNumberPage();
    void resendActivationCodeSIGNAL();
    void ivrRequest();
    void activate();

public slots:
    void resendActivationCodeRequest();
    void changeMobileNumber();
    void activeByIVR();
    // One second of the countdown.
    void updateProgressBar();
    void nextClick();
    void returnPressedOnActivationCode();
    void ActivateChanged(const QString &text);
    void setActivationError(int errorCode);

private:
    static QString countdownText(int seconds);
    void createFonts();
    void createMobileNumberLabel();
    void createEditMobileNumberLink();
    void createActivationCodeEdit();
    void createCountdown();
    void createResendControls();
    void createIvrButton();
    void createVoiceCallNotice();
    void createSubmitButton();
    void createLayout();
    void resetCountdown();
    void restartCountdown();
    void showCountdown();
    void showResendControls();
    void resetPage();
    void enableSubmit();
    void disableSubmit();

    QFont boldEngNumFont;
    QFont titleFont;
    QLabel *mobileNumberLabel = nullptr;
    QtMaterialFlatButton *ivrButton = nullptr;
    QLabel *voiceCallNotice = nullptr;
    QLabel *editMobileNumberLabel = nullptr;
    CustomLineEdit *activationCodeEdit = nullptr;
    QtMaterialFlatButton *resendButton = nullptr;
    QtMaterialIconButton *refreshIcon = nullptr;
    QtMaterialFlatButton *submitButton = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QHBoxLayout *resendLayout = nullptr;
    QTimer countdownTimer;
    int remainingSeconds = 0;
    QLabel *countdownLabel = nullptr;
    QString lastActivationCode;
};

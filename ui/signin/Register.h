#pragma once

#include "model/command/Command.h"
#include "webapi/ApiProcedure.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class EnterActivationCode;
class EnterMobileNumber;
class Intro;

// The sign-in wizard: a fixed 720 x 480 window showing the welcome, mobile-number and
// activation-code pages one at a time, turning their input into the four sign-in requests
// and each request's result into a page change or an error on the page showing. Made by
// the application object when nobody is signed in and kept, hidden, after the sign-in;
// GUI thread, its requests and results cross to the core thread as queued calls.
class Register : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 480;
    // Painted where no page paints.
    static const QColor kBackdropColor;

    explicit Register(QWidget *parent = nullptr);
    ~Register() override;

signals:
    void startRegistration(QString phoneNo);
    void startActivation(QString pinCode);
    void startIVRRequest();
    void startClientCountry();
    void activationCompleted();
    void command(Command cmd, QVariant var);

public slots:
    void introNextClicked();
    void enterMobileNumberNextClicked();
    // A new code to the number the last registration went to.
    void sendActivationCode();
    void showMobileNumberPage();
    void ivrRequest();
    void activate();
    void apiResult(ApiProcedure::Type procedure, int result);
    void countryPrefix(QString prefix);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyleSheet();
    void requestRegistration(const QString &phoneNo);
    // Signed in: the wizard asks nothing more, and hears no more results from `results`.
    void disconnectFromCore(QObject *results);

    Intro *introPage = nullptr;
    EnterMobileNumber *mobileNumberPage = nullptr;
    EnterActivationCode *activationCodePage = nullptr;
    // The number the last registration went to: the code page shows it and a resend uses
    // it, whatever the number field holds by then.
    QString registeredPhoneNo;
};

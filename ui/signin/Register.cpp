/*
 * Takes the user through sign-in by swapping child pages of one size and relaying between them and
 * whatever is connected to its signals. Only the welcome page exists at first; introNextClicked
 * builds the other two together, so a non-null mobileNumberPage also vouches for
 * activationCodePage. Page signals leave as the start signals, and answers come back through
 * countryPrefix and apiResult. No variable records the current step: apiResult reads it from which
 * page is hidden. A successful activation hides the wizard and cuts its connections.
 */
#include "signin/Register.h"

#include "kit/ThemeHandler.h"
#include "signin/EnterActivationCode.h"
#include "signin/EnterMobileNumber.h"
#include "signin/Intro.h"
#include "platform/Logger.h"
#include "webapi/ApiResultCode.h"

#include <QPainter>

const QColor Register::kBackdropColor(0xC7, 0xC7, 0xC7);

Register::Register(QWidget *parent)
    : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    // Fixed before any page is made, because each page takes rect() as its geometry and no layout
    // resizes it later: 720 x 480.
    setFixedSize(kWidth, kHeight);
    applyStyleSheet();
    introPage = new Intro(this);
    introPage->setGeometry(rect());
    connect(introPage, &Intro::nextClicked, this, &Register::introNextClicked);
    connect(introPage, &Intro::command, this, &Register::command);
}

Register::~Register() = default;

void Register::applyStyleSheet()
{
    // Taken once: the wizard keeps the look it opened with.
    setStyleSheet(ThemeHandler::instance()->styleSheet());
}

void Register::introNextClicked()
{
    // A second press would otherwise build another pair of pages and lose the pointers to the
    // first.
    if (mobileNumberPage)
        return;
    mobileNumberPage = new EnterMobileNumber(this);
    mobileNumberPage->setGeometry(rect());
    mobileNumberPage->hide();
    connect(mobileNumberPage, &EnterMobileNumber::nextClicked, this, &Register::enterMobileNumberNextClicked);

    activationCodePage = new EnterActivationCode(this);
    activationCodePage->setGeometry(rect());
    activationCodePage->hide();
    connect(activationCodePage, &EnterActivationCode::showMobileNumberPage, this, &Register::showMobileNumberPage);
    connect(activationCodePage, &EnterActivationCode::resendActivationCodeSIGNAL, this, &Register::sendActivationCode);
    connect(activationCodePage, &EnterActivationCode::ivrRequest, this, &Register::ivrRequest);
    connect(activationCodePage, &EnterActivationCode::activate, this, &Register::activate);

    connect(mobileNumberPage, &SignInFormPage::command, this, &Register::command);
    connect(activationCodePage, &SignInFormPage::command, this, &Register::command);

    // Sent once the number page exists, since countryPrefix drops an answer that finds no page.
    emit startClientCountry();
    introPage->hide();
    mobileNumberPage->show();
}

void Register::enterMobileNumberNextClicked()
{
    requestRegistration(mobileNumberPage->phoneNumber());
}

void Register::sendActivationCode()
{
    // Passes the member by reference, so the assignment in requestRegistration is a harmless
    // self-assignment and the number stays as it was.
    requestRegistration(registeredPhoneNo);
}

void Register::requestRegistration(const QString &phoneNo)
{
    // Stored before the emit: a result delivered during it already finds the number that
    // startCodeEntry needs.
    registeredPhoneNo = phoneNo;
    emit startRegistration(phoneNo);
}

void Register::showMobileNumberPage()
{
    mobileNumberPage->resetPage();
    mobileNumberPage->show();
    activationCodePage->hide();
}

void Register::ivrRequest()
{
    emit startIVRRequest();
}

void Register::activate()
{
    emit startActivation(activationCodePage->activationCode());
}

void Register::countryPrefix(QString prefix)
{
    // Only the number page asks for it; an answer before it exists has no page to go to.
    if (!mobileNumberPage) {
        KLOG(Logger::Warning, QStringLiteral("ignored a country prefix that came before the number page"));
        return;
    }
    mobileNumberPage->countryPrefix(prefix);
}

void Register::apiResult(ApiProcedure::Type procedure, int result)
{
    // The country request goes out as the number page appears; without this return its success
    // would turn to the code page before any number was sent.
    if (procedure == ApiProcedure::ClientCountry)
        return;
    if (!mobileNumberPage) {
        KLOG(Logger::Warning, QStringLiteral("ignored result %1 of procedure %2 that came before the form pages")
                                      .arg(result)
                                      .arg(int(procedure)));
        return;
    }
    if (result == ApiResultCode::Success) {
        if (procedure == ApiProcedure::IvrRequest && !activationCodePage->isHidden())
            activationCodePage->showVoiceCallNotice();
        // Success moves on only from the number page. After a resend the code page is already
        // showing, so its entry is not restarted.
        if (!mobileNumberPage->isHidden()) {
            activationCodePage->startCodeEntry(registeredPhoneNo);
            mobileNumberPage->close();
            activationCodePage->show();
        }
        if (procedure == ApiProcedure::Activation) {
            emit activationCompleted();
            hide();
            // sender() is the object whose signal is running this slot, and null after a plain
            // call; disconnectFromCore then leaves the incoming side connected.
            disconnectFromCore(sender());
        }
        return;
    }
    // A failure goes to the page showing, whichever procedure failed.
    if (!activationCodePage->isHidden())
        activationCodePage->setActivationError(result);
    else if (!mobileNumberPage->isHidden())
        mobileNumberPage->SetSendMobileError(result);
}

void Register::disconnectFromCore(QObject *results)
{
    disconnect(this, &Register::startRegistration, nullptr, nullptr);
    disconnect(this, &Register::startActivation, nullptr, nullptr);
    disconnect(this, &Register::startIVRRequest, nullptr, nullptr);
    disconnect(this, &Register::startClientCountry, nullptr, nullptr);
    // The web API goes on reporting every procedure of the signed-in run.
    if (results)
        disconnect(results, nullptr, this, nullptr);
}

void Register::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height()), kBackdropColor);
}

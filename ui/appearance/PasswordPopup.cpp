/*
 * Builds the popup that sets, changes or removes the local passcode, with one layout for the three
 * modes. setMode picks the texts, the visible fields and the focus from a table; the action button
 * and Return in a field both lead to doActionClicked. That checks the current passcode where the
 * mode asks for it, under the shared limit on wrong tries, then the new entries, and derives the
 * form to store. Success ends in finish, which hands the value out and hides the popup; a refusal
 * leaves it open with a message.
 */
#include "appearance/PasswordPopup.h"

#include "appearance/PasscodeTries.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/Passcode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const char kFieldName[] = "passwordInput";
const char kPrimaryText[] = "PrimaryColoredText";
const char kSecondaryText[] = "SecondaryColoredText";
constexpr int kMaxWidth = 300;
constexpr int kMaxHeight = 500;
constexpr int kCornerRadius = 10;
constexpr int kTitlePixels = 30;
// Unscaled, as the popup has always been laid out.
constexpr int kOuterMargin = 20;
constexpr int kGap = 20;
constexpr int kButtonSideMargin = 10;
constexpr int kButtonTopMargin = 5;

// Translation keys of one mode. The rows of the table below are indexed by the mode number, so
// they must stay in the order SetMode 0, ChangeMode 1, DisableMode 2.
struct ModeTexts {
    const char *title;
    const char *current;
    const char *fresh;
    const char *reenter;
    const char *action;
};

// By mode; a null text hides its field.
const ModeTexts kModes[] = {
    {QT_TRANSLATE_NOOP("PasswordPopup", "_SetPassword"), nullptr,
     QT_TRANSLATE_NOOP("PasswordPopup", "_EnterPassword"), QT_TRANSLATE_NOOP("PasswordPopup", "_ReenterPassword"),
     QT_TRANSLATE_NOOP("PasswordPopup", "_active")},
    {QT_TRANSLATE_NOOP("PasswordPopup", "_ChagePassword"), QT_TRANSLATE_NOOP("PasswordPopup", "_EnterCurrentPassword"),
     QT_TRANSLATE_NOOP("PasswordPopup", "_EnterNewPassword"), QT_TRANSLATE_NOOP("PasswordPopup", "_ReenterNewPassword"),
     QT_TRANSLATE_NOOP("PasswordPopup", "_change")},
    {QT_TRANSLATE_NOOP("PasswordPopup", "_DisablePassword"), QT_TRANSLATE_NOOP("PasswordPopup", "_EnterCurrentPassword"),
     nullptr, nullptr, QT_TRANSLATE_NOOP("PasswordPopup", "_claer")},
};

QtMaterialFlatButton *popupButton(const QString &text, int role, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, role, parent);
    button->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    button->setContentsMargins(scale(kButtonSideMargin), scale(kButtonTopMargin), scale(kButtonSideMargin),
                               scale(kButtonTopMargin));
    return button;
}

QLabel *textLabel(const char *styleClass, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(styleClass));
    label->setWordWrap(true);
    label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    // Texts of the program only, but never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One maker for all popups of the process. It starts empty, and storeNewPasscode then falls back
// to Passcode::storedForm.
PasswordPopup::StoredFormMaker &storedFormMaker()
{
    static PasswordPopup::StoredFormMaker maker;
    return maker;
}

bool currentPasscodeHolds(const QString &entered)
{
    return Passcode::matches(Globals::mainSettings(), entered);
}

// The key is translated at the time of the call, in the PasswordPopup context it was marked with.
// A null key hides the field and leaves its old placeholder, which cannot be seen.
void showField(QLineEdit *field, const char *placeholderKey)
{
    field->setVisible(placeholderKey != nullptr);
    if (placeholderKey)
        field->setPlaceholderText(PasswordPopup::tr(placeholderKey));
}

} // namespace

PasswordPopup::PasswordPopup(QWidget *parent)
    : AbstractPopUp(parent)
    , m_content(new QWidget(this))
    , m_title(new QLabel(this))
{
    LanguageManager::setLayoutDirection(this);
    setMaximumSize(scale(kMaxWidth), scale(kMaxHeight));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    QFont titleFont = Fonts::getFont(scale(kTitlePixels), false);
    m_title->setFont(titleFont);
    m_title->setObjectName(QLatin1String(kPrimaryText));
    // The margins are the layout's: the style sheet's rule for the title's colour gives the
    // label a box of its own, which replaces any contents margins the label is given.
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    titleRow->addWidget(m_title);
    outer->addLayout(titleRow);

    // A scroll area makes the widget it is given fill its own background; with a transparent
    // window colour the card drawn by paintEvent stays visible behind the fields.
    QPalette transparent = m_content->palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    m_content->setPalette(transparent);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(kOuterMargin, 0, kOuterMargin, 0);
    content->setSpacing(0);
    // The order of these calls is the order on screen: current, new, repeated. In a mode that
    // hides a field the gap above it remains, since the spacing belongs to the layout.
    m_currentField = addField(content);
    m_newField = addField(content);
    m_reenterField = addField(content);
    content->addSpacing(kGap);
    m_errorLabel = textLabel(kPrimaryText, m_content);
    content->addWidget(m_errorLabel);
    content->addSpacing(kGap);
    m_descriptionLabel = textLabel(kSecondaryText, m_content);
    content->addWidget(m_descriptionLabel);
    content->addSpacing(kGap);
    m_noteLabel = textLabel(kPrimaryText, m_content);
    content->addWidget(m_noteLabel);
    content->addStretch(1);
    m_scrollArea = new CustomScrollArea(this, true);
    m_scrollArea->setWidget(m_content);
    outer->addWidget(m_scrollArea, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    buttons->addStretch(1);
    m_backButton = popupButton(tr("_Back"), QtMaterialRole::Text, this);
    m_actionButton = popupButton(QString(), QtMaterialRole::Primary, this);
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_actionButton);
    outer->addLayout(buttons);

    connect(m_backButton, &QAbstractButton::clicked, this, &PasswordPopup::backClicked);
    connect(m_actionButton, &QAbstractButton::clicked, this, &PasswordPopup::doActionClicked);
    for (QLineEdit *field : {m_currentField, m_newField, m_reenterField})
        connect(field, &QLineEdit::returnPressed, this, &PasswordPopup::doActionClicked);
    // Comes last because setMode works on the labels, fields, scroll area and action button made
    // above.
    setMode(SetMode);
}

void PasswordPopup::setStoredFormMaker(StoredFormMaker maker)
{
    storedFormMaker() = std::move(maker);
}

QLineEdit *PasswordPopup::addField(QLayout *layout)
{
    auto *field = new QLineEdit(m_content);
    field->setObjectName(QLatin1String(kFieldName));
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    field->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    // The layout passed must really be a QVBoxLayout, as the constructor's is: QLayout itself has
    // no addSpacing, and the cast is not checked.
    static_cast<QVBoxLayout *>(layout)->addSpacing(kGap);
    layout->addWidget(field);
    return field;
}

void PasswordPopup::setMode(int mode)
{
    m_mode = mode;
    // Opened again, the popup starts at its fields: one left scrolled down to the note would
    // hide the field the keyboard goes to in a low window, and a line about the entries of
    // the last opening says nothing of this one's.
    m_errorLabel->clear();
    m_scrollArea->verticalScrollBar()->setValue(0);
    m_descriptionLabel->setText(tr("_SetPasswordDescription"));
    m_noteLabel->setText(tr("_note"));
    // Another value keeps the previous title, fields and focus. m_mode holds it all the same, and
    // doActionClicked then returns without doing anything.
    if (mode >= SetMode && mode <= DisableMode) {
        const ModeTexts &texts = kModes[mode];
        m_title->setText(tr(texts.title));
        showField(m_currentField, texts.current);
        showField(m_newField, texts.fresh);
        showField(m_reenterField, texts.reenter);
        m_actionButton->setText(tr(texts.action));
        (mode == SetMode ? m_newField : m_currentField)->setFocus(Qt::OtherFocusReason);
    }
    // The visible fields differ by mode, so the size is taken anew. A caller that wants a size of
    // its own must resize after setMode, not before.
    adjustSize();
}

void PasswordPopup::backClicked()
{
    hide();
}

void PasswordPopup::doActionClicked()
{
    // Stays empty when the action succeeds. Each failing step fills it and leaves the popup open
    // with the entries in place, so they can be corrected.
    QString error;
    switch (m_mode) {
    case SetMode:
        // The passcode is derived and stored only when the entries pass. The second message can
        // therefore mean only that the stored form could not be made.
        error = newPasscodeError();
        if (error.isEmpty() && !storeNewPasscode())
            error = tr("_PasswordNotSet");
        break;
    case ChangeMode:
    case DisableMode: {
        // The current passcode is checked no more often than the lock page checks it: the
        // wrong tries of both count together. A wrong one is told first, whatever the new
        // entries are.
        PasscodeTries &tries = PasscodeTries::shared();
        // During the wait the entry is not compared at all, so pressing the button again neither
        // counts as a wrong try nor lengthens the wait.
        if (tries.waitMs() > 0) {
            error = tr("_TryAgainLater").arg(tries.waitSeconds());
            break;
        }
        if (!currentPasscodeHolds(m_currentField->text())) {
            tries.wrongTry();
            error = tr("_WrongPassword");
            break;
        }
        // The count ends as soon as the current passcode is right, before the new entries are
        // looked at: two new entries that differ cost no try.
        tries.rightTry();
        if (m_mode == DisableMode) {
            finish(MainSettings::noPasscodeWord());
            break;
        }
        error = newPasscodeError();
        if (error.isEmpty() && !storeNewPasscode())
            error = tr("_PasswordNotSet");
        break;
    }
    default:
        return;
    }
    // With no error, finish has already emptied the label and hidden the popup.
    if (!error.isEmpty())
        m_errorLabel->setText(error);
}

QString PasswordPopup::newPasscodeError() const
{
    // The entries are compared exactly, with no trimming, so a space at the end counts. Two empty
    // entries pass this test, which is why the empty case needs its own below.
    if (m_newField->text() != m_reenterField->text())
        return tr("_PasswordNotMatch");
    // A lock nobody can type open would leave only signing out.
    if (m_newField->text().isEmpty())
        return tr("_PasswordEmpty");
    return {};
}

bool PasswordPopup::storeNewPasscode()
{
    const QString passcode = m_newField->text();
    const QString stored = storedFormMaker() ? storedFormMaker()(passcode) : Passcode::storedForm(passcode);
    // An empty value would stand as a set lock that no entry opens: the passcode in force stays.
    if (stored.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("the new passcode's key could not be derived, nothing stored"));
        return false;
    }
    finish(stored);
    return true;
}

void PasswordPopup::finish(const QString &value)
{
    // The value goes out before the save is asked for; the other way round, the save would write
    // the preferences with the old passcode still in them.
    emit newPassword(value);
    emit command(CMD_SaveSetting, QVariant());
    // The popup is hidden, not destroyed, so entries left here would stay in its fields until the
    // next opening.
    clearAllInput();
    hide();
}

void PasswordPopup::clearAllInput()
{
    for (QLineEdit *field : {m_currentField, m_newField, m_reenterField})
        field->clear();
    m_errorLabel->clear();
}

void PasswordPopup::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

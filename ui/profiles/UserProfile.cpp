/*
 * Edits a copy of the user's record and commits it only on an accepted answer. setProfileData
 * stores the record and fills the fields; a submit builds m_pending from that record and the
 * fields, then emits it with CMD_SetProfile. The running spinner doubles as the mark that an
 * answer is awaited: processSetIdResult does nothing without it, and on success moves m_pending
 * into m_profile.
 */
#include "profiles/UserProfile.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/EditorLook.h"
#include "webapi/ApiResultCode.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace {

const char kFieldName[] = "UserProfileLineEdit";
const char kIdTakenText[] = "Kelvani+ Id Already Exists";
const QSize kSize(300, 200);
const int kPrimaryRole = 1;
const int kIdFontSize = 22;
const int kCornerRadius = 10;

QHBoxLayout *rowAround(QWidget *field)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    return row;
}

} // namespace

UserProfile::UserProfile(QWidget *parent)
    : AbstractPopUp(parent)
    , m_name(new LineEditWithEmoji(tr("_UserName"), this))
    , m_motto(new LineEditWithEmoji(tr("_Motto"), this))
    , m_id(new QLineEdit(this))
    , m_abort(makeButton(QT_TR_NOOP("_Abort")))
    , m_submit(makeButton(QT_TR_NOOP("_Submit")))
    , m_spinner(new WaitingSpinnerWidget(this, true, true))
{
    // Must precede the alignment below, which reads the layout direction.
    LanguageManager::setLayoutDirection(this);
    setFixedSize(scale(kSize));
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);
    m_name->setFont(font);
    m_name->setMaximumHeight(NORMAL_FONT_SIZE + 10);
    m_motto->setFont(font);
    m_motto->setMaximumHeight(2 * NORMAL_FONT_SIZE + 10);
    m_id->setPlaceholderText(tr("_UserID"));
    m_id->setFont(Fonts::getFont(scale(kIdFontSize), false));
    // AlignAbsolute keeps Qt from mirroring the side; without it AlignRight would come out as left
    // in a right-to-left layout.
    const Qt::Alignment side = Qt::AlignAbsolute
                               | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    for (QWidget *field : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_motto),
                           static_cast<QWidget *>(m_id)}) {
        field->setObjectName(QLatin1String(kFieldName));
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    m_name->setAlignment(side);
    m_motto->setAlignment(side);
    m_id->setAlignment(side);

    EditorLook::styleAnswerSpinner(m_spinner);

    connect(m_submit, &QAbstractButton::clicked, this, &UserProfile::submitPressed);
    setDefaultButton(m_submit);
    connect(m_abort, &QAbstractButton::clicked, this, &UserProfile::abortPressed);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(scale(5));
    buttons->addStretch();
    buttons->addWidget(m_abort);
    buttons->addWidget(m_submit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scale(15), scale(10), scale(15), 0);
    layout->setSpacing(scale(5));
    layout->addStretch();
    layout->addLayout(rowAround(m_name));
    layout->addLayout(rowAround(m_motto));
    layout->addLayout(rowAround(m_id));
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
}

// Called from the constructor's initialiser list, so it must not touch members declared after the
// buttons, such as m_spinner. The key arrives merely marked by QT_TR_NOOP and is translated here.
QtMaterialFlatButton *UserProfile::makeButton(const char *key)
{
    auto *button = new QtMaterialFlatButton(tr(key), kPrimaryRole, this);
    button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    button->setOverlayStyle(1);
    button->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
    return button;
}

// Replaces whatever was typed in the fields, and becomes the base of the next submit; fields of
// the record that this popup does not edit are sent back as they came in here.
void UserProfile::setProfileData(Contact contact)
{
    m_profile = contact;
    if (contact.nickname().isEmpty())
        m_name->clearText();
    else
        m_name->setText(contact.nickname());
    if (contact.motto().isEmpty())
        m_motto->clearText();
    else
        m_motto->setText(contact.motto());
    m_id->setText(contact.kelvaniId());
}

// Changes the field alone; the stored record keeps its id until a submit is accepted.
void UserProfile::setIdText(QString id)
{
    m_id->setText(id);
}

void UserProfile::submitPressed()
{
    m_spinner->start();
    if (m_name->isEmpty()) {
        toast(tr("_EnterUserName"));
        m_spinner->stop();
        return;
    }
    // An edited copy: the stored record changes only when the service accepts it.
    m_pending = m_profile;
    // An empty motto is allowed and goes out as a null string; of the three fields, the name is
    // the one that must be filled.
    m_pending.setMotto(m_motto->isEmpty() ? QString() : m_motto->getText(0, -1));
    m_pending.setKelvaniId(m_id->text());
    m_pending.setNickname(m_name->getText(0, -1));
    emit command(CMD_SetProfile, QVariant::fromValue(m_pending));
}

// An answer that comes while no submit is waiting is dropped, which also keeps an m_pending that
// was never filled from replacing the stored record.
void UserProfile::processSetIdResult(int code)
{
    if (!m_spinner->isSpinning())
        return;
    m_spinner->stop();
    // Done before the window check, so an edit accepted while the window is inactive is still
    // stored, though the popup then neither closes nor shows a toast.
    if (code == ApiResultCode::Success)
        m_profile = m_pending;
    if (!window()->isActiveWindow())
        return;
    if (code == ApiResultCode::Success)
        hide();
    else if (code == ApiResultCode::KelvaniIdAlreadyExists || code == ApiResultCode::KelvaniIdUnavailable)
        toast(QLatin1String(kIdTakenText));
    else
        toast(tr("_NetWorkError"));
}

// Leaves m_profile as it was and does not reset the fields; setProfileData is what puts the stored
// values back.
void UserProfile::abortPressed()
{
    hide();
}

void UserProfile::toast(const QString &text)
{
    ToastMessage::instance()->showMessage(text);
}

void UserProfile::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

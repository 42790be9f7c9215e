/*
 * Shows the blocked notice with its unblock button and passes on a confirmed unblock. A click
 * opens the shared warning popup with a tag built from the conversation id; the popup's answer
 * comes back with a tag, and unblockUser is emitted only for a yes whose tag matches this bar's.
 * The conversation id must therefore be set before the button is used.
 */
#include "chat/BlockedNotification.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

const char kApplicatorPrefix[] = "BlockedNotificationUnblockUser_";
// White on the bar's blue in both themes: the words and the link each stand out from it
// at least 4.5 to 1, as body text must.
const char kLabelName[] = "WhiteColoredText";
const char kBackgroundColor[] = "blocked_widget_notification_background_color";
constexpr int kTextSize = 22;
constexpr int kMargin = 5;
constexpr int kRadius = 5;

} // namespace

// The label and button are members as well as child widgets: they are destroyed before the QFrame
// base, and so leave its child list before it deletes its children.
BlockedNotification::BlockedNotification(QWidget *parent)
    : QFrame(parent)
    , m_label(this)
    , m_unblockButton(this)
{
    m_label.setText(tr("_userIsBlocked"));
    m_label.setObjectName(QLatin1String(kLabelName));
    m_label.setAlignment(Qt::AlignCenter);
    m_label.setFont(Fonts::getFont(scale(kTextSize), false));
    m_unblockButton.setText(tr("_unblockUser"));
    m_unblockButton.setRole(QtMaterialRole::Secondary);
    // Underlined, it reads as the action beside the words of the same colour.
    QFont linkFont = Fonts::getFont(scale(kTextSize), true);
    linkFont.setUnderline(true);
    m_unblockButton.setFont(linkFont);
    connect(&m_unblockButton, &QAbstractButton::clicked, this, &BlockedNotification::unblockClicked);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(scale(kMargin), scale(kMargin), scale(kMargin), scale(kMargin));
    // Equal stretches at both ends keep the words and the button together in the middle.
    row->addStretch(1);
    row->addWidget(&m_label, 0, Qt::AlignVCenter);
    row->addWidget(&m_unblockButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setFixedHeight(scale(NOTIFICATION_BAR_HEIGHT));
    // The popup is shared, so answers to other questions arrive here too and are sorted out by
    // their tag.
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &BlockedNotification::unblockPopUpResponse,
            Qt::UniqueConnection);
}

void BlockedNotification::setConversationId(const QString &conversationId)
{
    m_conversationId = conversationId;
}

QString BlockedNotification::applicator() const
{
    // Built anew at each call: id "42" gives "BlockedNotificationUnblockUser_42". If the id
    // changes while the question is open, the old answer no longer matches and is ignored.
    return QLatin1String(kApplicatorPrefix) + m_conversationId;
}

void BlockedNotification::unblockClicked()
{
    PopUpWarning::showWarning(tr("_unblockUserWarning"), applicator(), true, PopUpWarning::NoYesButtons);
}

void BlockedNotification::unblockPopUpResponse(PopUpWarning::response response, const QString &applicator)
{
    // The parameter hides the method of the same name, hence this->. Any answer other than yes is
    // dropped without a signal.
    if (response == PopUpWarning::Yes && applicator == this->applicator())
        emit unblockUser();
}

void BlockedNotification::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Looked up at each paint, so a changed theme colour shows at the next repaint.
    painter.setBrush(ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
    painter.drawRoundedRect(rect(), scale(kRadius), scale(kRadius));
}

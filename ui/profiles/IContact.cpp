/*
 * Shows one contact as a selectable row with an avatar, a name and a last-seen line. setContact()
 * fills the texts at once, but the avatar is requested only at the first paint, so a row that is
 * never drawn asks for none. The avatar and labels let the mouse through, so the row itself
 * receives the events that drive its hover look and selection.
 */
#include "profiles/IContact.h"

#include "kit/DateConverter.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"
#include "media/AvatarViewer.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

const char kHover[] = "IContactHover";
const char kNoHover[] = "IContactNoHover";
const int kAvatarSize = 50;

QLabel *makeLabel(QWidget *parent, const char *styleClass)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(styleClass));
    label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

IContact::IContact(QWidget *parent)
    : MultiStateWidget(parent)
    , m_avatar(new AvatarViewer(this))
    , m_name(makeLabel(this, "PrimaryColoredText"))
    , m_lastSeen(makeLabel(this, "SecondaryColoredText"))
{
    // Without tracking, move events come only while a button is held, and plain hovering would go
    // unnoticed.
    setMouseTracking(true);
    m_avatar->setAvatarSize(scale(QSize(kAvatarSize, kAvatarSize)));
    // The viewer's own type is the user's; telling it again would draw a default avatar
    // for every row at once, in view or not.
    m_avatar->setSelectable(true);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addStretch();
    texts->addWidget(m_name);
    texts->addWidget(m_lastSeen);
    texts->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
    layout->addWidget(m_avatar);
    layout->addLayout(texts);
    layout->addStretch();
}

void IContact::setContact(const Contact &contact)
{
    m_name->setText(contact.displayName());
    m_id = contact.memberID();
    m_avatarUrl = contact.avatarThumbnailURL();
    // Before the first paint the id and address are just stored for paintEvent(); after it a new
    // contact changes the avatar at once.
    if (m_avatarRequested)
        m_avatar->setAvatar(m_id, m_avatarUrl);
    const QDateTime lastActivity = contact.profile().lastActivityTime();
    // A time of 0 ms since the epoch counts as unknown, like an invalid one, and hides the line.
    const bool known = lastActivity.isValid() && lastActivity.toMSecsSinceEpoch() != 0;
    if (known)
        m_lastSeen->setText(DateConverter::lastSeenText(lastActivity));
    m_lastSeen->setVisible(known);
}

QString IContact::name() const
{
    return m_name->text();
}

void IContact::toggle()
{
    m_selected = !m_selected;
    m_avatar->setSelected(m_selected);
    if (m_selected)
        emit select(m_id);
    else
        emit unSelect(m_id);
}

// Emits nothing, unlike toggle(), so whoever clears the selection gets no unSelect back.
void IContact::clearSelection()
{
    m_selected = false;
    m_avatar->setSelected(false);
}

void IContact::avatarClick()
{
    toggle();
}

void IContact::mouseMoveEvent(QMouseEvent *event)
{
    setState(QLatin1String(kHover));
    emit mouseHover(this);
    MultiStateWidget::mouseMoveEvent(event);
}

void IContact::mouseReleaseEvent(QMouseEvent *event)
{
    setState(QLatin1String(kHover));
    emit mouseHover(this);
    if (event->button() == Qt::LeftButton)
        toggle();
}

void IContact::leaveEvent(QEvent *event)
{
    setState(QLatin1String(kNoHover));
    MultiStateWidget::leaveEvent(event);
}

void IContact::paintEvent(QPaintEvent *event)
{
    if (!m_avatarRequested) {
        // Set before the request, so that a repaint caused by the new avatar doesn't ask again.
        m_avatarRequested = true;
        m_avatar->setAvatar(m_id, m_avatarUrl);
    }
    MultiStateWidget::paintEvent(event);
}

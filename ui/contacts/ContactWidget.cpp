#include "contacts/ContactWidget.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialHoverStateMachine.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QTimer>

namespace {

const char kObjectName[] = "ContactWidget";
const char kNameObjectName[] = "contactName";
const char kNumberObjectName[] = "contactMobileNumber";
const char kSelectedProperty[] = "ContactWidgetSelected";
const char kHoverColor[] = "recycler_item_hover";
constexpr int kAvatarSide = 50;
// Unscaled, as the entries have always been.
constexpr int kSideMargin = 10;

// A row of one widget that keeps to its start, however long the entry is.
QHBoxLayout *leadingRow(QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->addWidget(widget);
    row->addItem(new QSpacerItem(1, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    return row;
}

} // namespace

ContactWidget::ContactWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(kObjectName));
    LanguageManager::setLayoutDirection(this);
    setFixedHeight(scale(kEntryHeight));
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
}

void ContactWidget::build()
{
    if (isBuilt())
        return;
    m_avatar = new AvatarViewer(this);
    m_nameArea = new ElidedLabel(this);
    m_numberLabel = new QLabel(this);
    m_hoverMachine = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::EnterLeave, kHoverDuration);

    const QSize avatarSize = scale(QSize(kAvatarSide, kAvatarSide));
    m_avatar->setMaximumSize(avatarSize);
    m_avatar->setAvatarSize(avatarSize);
    m_avatar->setClickable(false);
    connect(m_avatar, &AvatarViewer::avatarDownloadFinished, this, &ContactWidget::avatarDownloadFinished);

    m_nameArea->setObjectName(QLatin1String(kNameObjectName));
    m_nameArea->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_nameArea->setMaximumHeight(NORMAL_FONT_SIZE + 1);
    m_nameArea->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_numberLabel->setObjectName(QLatin1String(kNumberObjectName));
    m_numberLabel->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    // A number comes from outside: never read as markup.
    m_numberLabel->setTextFormat(Qt::PlainText);

    auto *avatarColumn = new QVBoxLayout;
    avatarColumn->addWidget(m_avatar);
    auto *textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    textColumn->addLayout(leadingRow(m_nameArea));
    textColumn->addLayout(leadingRow(m_numberLabel));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    layout->addLayout(avatarColumn);
    layout->addLayout(textColumn);

    m_hoverMachine->setupProperties();
    m_hoverMachine->start();
    // Not polished yet: the first polish, when shown, reads the property.
    for (QWidget *widget : {static_cast<QWidget *>(m_nameArea), static_cast<QWidget *>(m_numberLabel)})
        widget->setProperty(kSelectedProperty, false);
    setProperty(kSelectedProperty, false);
    showTexts();
    if (m_painted)
        showAvatar();
    // Placed before the next paint, which would otherwise come before the posted layout.
    layout->activate();
    if (isVisible()) {
        for (QWidget *child : {static_cast<QWidget *>(m_avatar), static_cast<QWidget *>(m_nameArea),
                               static_cast<QWidget *>(m_numberLabel)})
            child->show();
    }
}

ElidedLabel *ContactWidget::nameArea()
{
    build();
    return m_nameArea;
}

QLabel *ContactWidget::numberLabel()
{
    build();
    return m_numberLabel;
}

AvatarViewer *ContactWidget::avatar()
{
    build();
    return m_avatar;
}

QtMaterialRippleOverlay *ContactWidget::rippleOverlay()
{
    build();
    if (!m_rippleOverlay) {
        // Made on the first press: a layer over every entry in view would be styled, placed
        // and shown with each of them, for the few ever pressed.
        m_rippleOverlay = new QtMaterialRippleOverlay(this);
        m_rippleOverlay->setGeometry(rect());
        if (isVisible())
            m_rippleOverlay->show();
    }
    return m_rippleOverlay;
}

QtMaterialHoverStateMachine *ContactWidget::hoverMachine()
{
    build();
    return m_hoverMachine;
}

void ContactWidget::setContact(const Contact &contact)
{
    if (!m_contact.isEmpty() && m_contact.displayName() == contact.displayName()
        && m_contact.displayNumber() == contact.displayNumber()
        && m_contact.avatarThumbnailURL() == contact.avatarThumbnailURL())
        return;
    m_contact = contact;
    if (!isBuilt())
        return;
    showTexts();
    if (m_painted)
        showAvatar();
}

void ContactWidget::showTexts()
{
    m_nameArea->setText(m_contact.displayName());
    m_numberLabel->setText(m_contact.displayNumber());
}

bool ContactWidget::matches(const QString &text) const
{
    // The record holds what the entry shows: reading it spares the text area's document.
    return m_contact.displayName().contains(text, Qt::CaseInsensitive)
        || m_contact.displayNumber().contains(text, Qt::CaseSensitive);
}

void ContactWidget::select()
{
}

void ContactWidget::deselect()
{
}

void ContactWidget::downloadError()
{
}

void ContactWidget::avatarDownloadFinished(QImage avThImage)
{
    m_contact.setAvatarImage(avThImage);
}

void ContactWidget::showAvatar()
{
    m_avatar->setUserId(m_contact.memberID());
    m_avatar->setConversationType(ConversationType::User);
    m_avatar->setAvatarUrl(m_contact.avatarThumbnailURL());
    m_avatar->setOfficialBadge(m_contact.profile().officialUser());
}

void ContactWidget::mousePressEvent(QMouseEvent *event)
{
    rippleOverlay()->addRowRipple(event->localPos().toPoint());
}

void ContactWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Both far edges count as inside, as a release on the last pixel is still on the entry.
    const int x = qRound(event->localPos().x());
    const int y = qRound(event->localPos().y());
    if (x < 0 || x > width() || y < 0 || y > height())
        return;
    if (event->button() != Qt::LeftButton)
        return;
    emit contactClicked(m_contact);
    select();
}

void ContactWidget::paintEvent(QPaintEvent *)
{
    if (!isBuilt()) {
        // Painted before the list made it (it knows only its own view): made from the event
        // loop, as children made while painting would miss their layout.
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            build();
            update();
        });
        return;
    }
    if (!m_painted) {
        m_painted = true;
        showAvatar();
    }
    if (property(kSelectedProperty).toBool())
        return;
    QPainter painter(this);
    painter.setOpacity(m_hoverMachine->overlayOpacity());
    QColor hover = ThemeHandler::instance()->getColor(QLatin1String(kHoverColor));
    hover.setAlpha(255);
    painter.fillRect(rect(), hover);
}

void ContactWidget::resizeEvent(QResizeEvent *)
{
}

/*
 * Places an avatar beside two text lines, name above members. setSample() sets the texts and
 * derives the maximum width from them.
 */
#include "unused/HeaderUser.h"


#include <QLabel>

namespace {

const int kMargin = 10;

} // namespace

HeaderUser::HeaderUser(QWidget *parent)
    : PrototypeWidget(parent)
    , m_avatar(new QLabel(this))
    , m_name(new QLabel(this))
    , m_members(new QLabel(this))
{
    setFixedHeight(FixedHeight);
    m_avatar->setPixmap(sampleAvatar(AvatarSide));
    m_name->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_members->setObjectName(QStringLiteral("SecondaryColoredText"));
    // Plain text keeps markup in a name or member line from being rendered.
    for (QLabel *line : {m_name, m_members})
        line->setTextFormat(Qt::PlainText);
}

void HeaderUser::setSample(const QString &name, const QString &members)
{
    m_name->setText(name);
    m_members->setText(members);
    const int textWidth = qMax(m_name->sizeHint().width(), m_members->sizeHint().width());
    setMaximumWidth(textWidth + TextAllowance);
    // New texts need not resize the widget, so the children are placed again here.
    layoutChildren();
}

QString HeaderUser::name() const
{
    return m_name->text();
}

QString HeaderUser::members() const
{
    return m_members->text();
}

void HeaderUser::layoutChildren()
{
    const int textX = kMargin + AvatarSide + kMargin;
    const int textWidth = qMax(0, width() - textX - kMargin);
    const int lineHeight = m_name->sizeHint().height();
    place(m_avatar, QRect(kMargin, (height() - AvatarSide) / 2, AvatarSide, AvatarSide));
    // The name ends at the middle and the members line starts there: with a height of 60 and lines
    // of 16, the name begins at 14 and the members at 30.
    place(m_name, QRect(textX, height() / 2 - lineHeight, textWidth, lineHeight));
    place(m_members, QRect(textX, height() / 2, textWidth, m_members->sizeHint().height()));
}

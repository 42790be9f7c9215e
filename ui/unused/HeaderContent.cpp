/*
 * Shows a HeaderUser filled with sample texts at the left and stacks two captions in the space
 * beside it.
 */
#include "unused/HeaderContent.h"

#include "unused/HeaderUser.h"

#include <QLabel>

namespace {

const int kSpacing = 10;
const char *const kSampleName = "Kelvani+";
const char *const kSampleMembers = "12 members";
const char *const kSampleCaptions[] = {"online", "typing..."};

} // namespace

HeaderContent::HeaderContent(QWidget *parent)
    : PrototypeWidget(parent)
    , m_user(new HeaderUser(this))
{
    m_user->setSample(QString::fromUtf8(kSampleName), QString::fromUtf8(kSampleMembers));
    for (int i = 0; i < 2; ++i) {
        m_captions[i] = new QLabel(QString::fromUtf8(kSampleCaptions[i]), this);
        m_captions[i]->setTextFormat(Qt::PlainText);
        m_captions[i]->setObjectName(QStringLiteral("SecondaryColoredText"));
    }
    setMaximumHeight(m_user->maximumHeight());
}

QLabel *HeaderContent::caption(int index) const
{
    return index >= 0 && index < 2 ? m_captions[index] : nullptr;
}

void HeaderContent::layoutChildren()
{
    // The maximum width follows from the sample texts, so setSample() has to run before the first
    // layout.
    const int userWidth = qMin(width(), m_user->maximumWidth());
    place(m_user, QRect(0, 0, userWidth, qMin(height(), m_user->maximumHeight())));
    const int captionX = userWidth + kSpacing;
    // With a width of 400 and a user 180 wide, captions start at 190 and get 200 px; too narrow a
    // widget gives 0, not a negative width.
    const int captionWidth = qMax(0, width() - captionX - kSpacing);
    const int half = height() / 2;
    for (int i = 0; i < 2; ++i)
        place(m_captions[i], QRect(captionX, i * half, captionWidth, half));
}

#include "profiles/CreateChannel.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "model/entity/ChannelIdAvailability.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kCardRadius = 10;

} // namespace

CreateChannel::CreateChannel(QWidget *parent)
    : AbstractPopUp(parent)
    , m_idError(new QLabel(this))
{
    m_idError->setTextFormat(Qt::PlainText);
    m_idError->setFont(Fonts::getFont(SMALL_FONT_SIZE, false));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_idError);
}

void CreateChannel::reset()
{
    m_idError->clear();
    emit command(CMD_GetSelectableContacts, QVariant());
}

void CreateChannel::setIdAvailability(const ChannelIdAvailability &availability)
{
    m_idError->setText(availability.available() ? QString() : tr("_Error: this ID has already been registered"));
}

QString CreateChannel::idError() const
{
    return m_idError->text();
}

void CreateChannel::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}

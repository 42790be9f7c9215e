#include "kit/AddDotsToText.h"

AddDotsToText::AddDotsToText(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &AddDotsToText::timeForChangeStr);
}

void AddDotsToText::setText(const QString &text)
{
    m_text = text;
}

void AddDotsToText::start()
{
    if (!m_timer.isActive())
        m_timer.start(kIntervalMs);
}

void AddDotsToText::stop()
{
    m_timer.stop();
}

void AddDotsToText::timeForChangeStr()
{
    m_dotCount = (m_dotCount + 1) % kPeriod;
    emit changeString(m_text + QString(m_dotCount, QLatin1Char('.')));
}

#include "managers/polls/PollManager.h"

#include <QMutexLocker>

PollManager *PollManager::instance()
{
    static PollManager *manager = new PollManager;
    return manager;
}

PollManager::PollManager()
    : AbstractManager(nullptr)
{
}

void PollManager::setUISetting(const UISetting &setting)
{
    QMutexLocker locker(&m_lock);
    m_uiSetting = setting;
}

UISetting PollManager::uiSetting() const
{
    QMutexLocker locker(&m_lock);
    return m_uiSetting;
}

void PollManager::knockStart()
{
    emit knockFinished();
}

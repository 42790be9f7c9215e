#include "shell/StorageNotice.h"

#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "platform/Logger.h"
#include "runtime/DataBase.h"
#include "runtime/StorageHealth.h"

#include <QWidget>

namespace {

// The answer of the card names nothing any screen waits for.
const QString kApplicator = QStringLiteral("StorageNotice");
constexpr int kRetryMs = 1000;

} // namespace

StorageNotice::StorageNotice(QObject *parent)
    : QObject(parent)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &StorageNotice::tellWhenPossible);
    m_probe.setInterval(ProbeIntervalMs);
    connect(&m_probe, &QTimer::timeout, this, &StorageNotice::probe);
    // Reported from whichever thread wrote; heard here on the interface's.
    connect(StorageHealth::instance(), &StorageHealth::fullChanged, this, &StorageNotice::fullChanged,
            Qt::QueuedConnection);
    connect(StorageHealth::instance(), &StorageHealth::historyDamaged, this, &StorageNotice::historyDamaged,
            Qt::QueuedConnection);
    m_pending = StorageHealth::isFull();
    if (m_pending)
        m_probe.start();
    m_damagePending = StorageHealth::isHistoryDamaged();
}

void StorageNotice::probe()
{
    // Ends the full state when there is room; `fullChanged` stops the probing.
    StorageHealth::probe(DataBase::dataFolder());
}

QString StorageNotice::text()
{
    return tr("_diskFullNotice");
}

QString StorageNotice::damageText()
{
    return tr("_historyDamagedNotice");
}

void StorageNotice::setWindow(QWidget *window)
{
    m_window = window;
    if (m_pending)
        tellWhenPossible();
}

void StorageNotice::fullChanged(bool full)
{
    // Once for each time the disk fills; a new time once a probe has found room again.
    m_pending = full;
    if (full) {
        m_probe.start();
        tellWhenPossible();
    } else {
        m_probe.stop();
        m_retry.stop();
    }
}

void StorageNotice::historyDamaged()
{
    if (m_damageTold)
        return;
    m_damagePending = true;
    tellWhenPossible();
}

void StorageNotice::tellWhenPossible()
{
    if ((!m_pending && !m_damagePending) || !m_window)
        return;
    // Not before the window shows, nor over a question the user is answering.
    if (!m_window->isVisible()) {
        m_retry.start(kRetryMs);
        return;
    }
    PopupManager::setMainWindow(m_window);
    if (!PopupManager::isActivePopUpHidden()) {
        m_retry.start(kRetryMs);
        return;
    }
    if (m_pending) {
        m_pending = false;
        ++m_timesTold;
        KLOG(Logger::Warning, QStringLiteral("the disk is full: the user is told"));
        PopUpWarning::showWarning(text(), kApplicator, true, PopUpWarning::OkButton);
        // The damage's card, when it waits too, follows once this one is answered.
        if (m_damagePending)
            m_retry.start(kRetryMs);
        return;
    }
    m_damagePending = false;
    m_damageTold = true;
    KLOG(Logger::Warning, QStringLiteral("part of the stored history was damaged: the user is told"));
    PopUpWarning::showWarning(damageText(), kApplicator, true, PopUpWarning::OkButton);
}

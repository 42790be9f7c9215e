/*
 * Hashes one file on a pool thread and reports back through a future watcher. A non-empty
 * m_filePath means a computation is wanted; start sets it, and both cancel and the end of hashing
 * clear it through reset. A single-shot timer runs alongside and announces slow hashing at most
 * once per start.
 */
#include "files/UploadHashCalculator.h"

#include "files/UploadTiming.h"
#include "runtime/CryptoHelper.h"

#include <QFile>
#include <QtConcurrent>

UploadHashCalculator::UploadHashCalculator(QObject *parent)
    : QObject(parent), m_watcher(this), m_timer(this)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(UploadTiming().hashingNoticeMs);
    connect(&m_watcher, &QFutureWatcher<QString>::finished, this,
            &UploadHashCalculator::hashingFinished);
    connect(&m_timer, &QTimer::timeout, this, &UploadHashCalculator::checkElapsedTime);
}

bool UploadHashCalculator::start(const QString &filePath)
{
    if (filePath.isEmpty())
        return false;
    m_filePath = filePath;
    m_computation = QtConcurrent::run(&UploadHashCalculator::hashFile, filePath);
    // Watching the new future drops the old one, so a replaced computation reports nothing.
    m_watcher.setFuture(m_computation);
    m_timer.start();
    return true;
}

void UploadHashCalculator::cancel()
{
    if (m_filePath.isEmpty())
        return;
    // The pool task runs to its end; watching nothing drops its result.
    m_watcher.setFuture(QFuture<QString>());
    m_computation = QFuture<QString>();
    reset();
}

QString UploadHashCalculator::hashFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(CryptoHelper::sha1(&file).toHex());
}

void UploadHashCalculator::hashingFinished()
{
    // A finished signal that arrives after a cancel finds no path, and one left from a replaced
    // computation finds the new future still running; both are ignored.
    if (m_filePath.isEmpty() || !m_computation.isFinished())
        return;
    const QString hash = m_computation.result();
    const QString filePath = m_filePath;
    reset();
    // Even a file of zero bytes has a 40-digit SHA-1, so an empty string can only mean failure.
    if (hash.isEmpty())
        emit error(filePath);
    else
        emit hashResult(filePath, hash);
}

void UploadHashCalculator::checkElapsedTime()
{
    if (!m_filePath.isEmpty())
        emit hashingStarted(m_filePath);
}

void UploadHashCalculator::reset()
{
    m_timer.stop();
    m_filePath.clear();
}

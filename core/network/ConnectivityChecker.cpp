/*
 * Probes the registered hosts on a repeating timer until each one answers. startChecking keeps one
 * Pinger per host in a hash, check starts them all, and every outcome comes back through
 * pingResult, which removes the host before it emits connected.
 */
#include "network/ConnectivityChecker.h"

#include "network/Pinger.h"

#include <QPointer>

namespace {
QPointer<ConnectivityChecker> s_instance;
}

ConnectivityChecker *ConnectivityChecker::instance()
{
    if (!s_instance)
        s_instance = new ConnectivityChecker;
    return s_instance;
}

void ConnectivityChecker::deleteInstance()
{
    delete s_instance.data();
    s_instance.clear();
}

ConnectivityChecker::ConnectivityChecker(QObject *parent)
    : QObject(parent)
{
    connect(&timer, &QTimer::timeout, this, &ConnectivityChecker::check);
    timer.start(CheckIntervalMs);
}

void ConnectivityChecker::setCheckInterval(int milliseconds)
{
    // Starting a running timer restarts it, so the next round comes a full new interval from now.
    timer.start(milliseconds);
}

void ConnectivityChecker::startChecking(const QString &host, quint16 port)
{
    if (pingers.contains(host))
        return;
    auto *pinger = new Pinger(this);
    pinger->setTarget(host, port);
    pingers.insert(host, pinger);
    connect(pinger, &Pinger::pingResult, this, &ConnectivityChecker::pingResult,
            Qt::UniqueConnection);
}

void ConnectivityChecker::pingResult(const QString &host, int returnedCode)
{
    if (returnedCode != 0)
        return;
    // A host reports once: an outcome for a host no longer watched (a late probe, a caller
    // of this slot) is not a new connection.
    Pinger *pinger = pingers.take(host);
    if (!pinger)
        return;
    // Deferred because this slot normally runs inside the pinger's own signal, where deleting the
    // sender at once would be unsafe.
    pinger->deleteLater();
    emit connected(host);
}

void ConnectivityChecker::stopThread()
{
}

void ConnectivityChecker::check()
{
    const QList<Pinger *> round = pingers.values();
    for (Pinger *pinger : round)
        pinger->startPing();
}

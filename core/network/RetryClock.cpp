/*
 * Hands each wait to Qt's static single-shot timer, with the receiver as its context object.
 */
#include "network/RetryClock.h"

#include <QTimer>

#include <utility>

RetryClock::RetryClock(QObject *parent) : QObject(parent) {}

void RetryClock::callAfter(int ms, QObject *receiver, std::function<void()> call)
{
    QTimer::singleShot(ms, receiver, std::move(call));
}

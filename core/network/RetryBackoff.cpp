/*
 * Turns the count of failures in a row into a wait: the first wait is doubled once per earlier
 * failure, cut at the longest, then shortened by a random share.
 */
#include "network/RetryBackoff.h"

#include <QRandomGenerator>
#include <QtGlobal>

#include <utility>

RetryBackoff::RetryBackoff() : RetryBackoff(Policy()) {}

RetryBackoff::RetryBackoff(const Policy &policy, Random random)
    : m_policy(policy), m_random(std::move(random))
{
    if (!m_random)
        m_random = [] { return QRandomGenerator::global()->generateDouble(); };
}

int RetryBackoff::nextWaitMs()
{
    const qint64 first = qMax(1, m_policy.firstWaitMs);
    const qint64 longest = qMax<qint64>(first, m_policy.longestWaitMs);
    // Doubling stops once the longest is reached, so the count never overflows the shift.
    qint64 nominal = first;
    for (int i = 0; i < m_failures && nominal < longest; ++i)
        nominal *= 2;
    // With the default policy the nominal waits run 5000, 10000, 20000, 40000, 80000 and then
    // 120000, where the fifth doubling gave 160000 and is cut here.
    nominal = qMin(nominal, longest);
    if (m_failures < 64)
        ++m_failures;
    const double jitter = qBound(0.0, m_policy.jitter, 1.0);
    const double drawn = qBound(0.0, m_random(), 1.0);
    // Jitter only shortens: nominal 10000, jitter 0.2 and a draw of 0.5 give 9000.
    return int(qMax<qint64>(1, nominal - qint64(nominal * jitter * drawn)));
}

#pragma once

#include <functional>

// How long a request that keeps failing waits before its next try: the wait doubles with
// every failure in a row, from the first wait up to the longest, and each wait is drawn at
// random from its upper part, so that clients that failed together do not all come back
// together. A success starts the series over. A value; one per service its users share,
// on their thread.
class RetryBackoff
{
public:
    struct Policy {
        int firstWaitMs = 5000;
        int longestWaitMs = 120000;
        // The share of each wait drawn at random: a wait lies between (1 - jitter) and 1
        // times its nominal length, never above the longest.
        double jitter = 0.2;
    };
    // A number in [0, 1); the process's random generator unless a test gives its own.
    using Random = std::function<double()>;

    RetryBackoff();
    explicit RetryBackoff(const Policy &policy, Random random = Random());

    // The wait before the next try after one more failure.
    int nextWaitMs();
    // The service answered: the next failure waits the first wait again.
    void reset() { m_failures = 0; }
    // Failures in a row since the last success.
    int failures() const { return m_failures; }

    const Policy &policy() const { return m_policy; }
    void setPolicy(const Policy &policy) { m_policy = policy; }

private:
    Policy m_policy;
    Random m_random;
    int m_failures = 0;
};

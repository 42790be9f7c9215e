#pragma once

#include "platform/Logger.h"

#include <QStringList>

// Switches the project's log on for the span of one test, into the signal sink only,
// from Fatal down to `threshold`, and keeps every line; the log is silent again when the
// capture goes. Test thread.
class LogCapture
{
public:
    explicit LogCapture(Logger::Level threshold = Logger::Debug);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    // The lines that hold `text`.
    QStringList linesWith(const QString &text) const { return m_lines.filter(text); }

private:
    QStringList m_lines;
    QMetaObject::Connection m_connection;
};

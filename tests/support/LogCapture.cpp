/*
 * Collects log lines through the logger's `lineLogged` signal, opening the shared Logger's levels
 * and signal sink on construction and closing them on destruction.
 */
#include "support/LogCapture.h"

LogCapture::LogCapture(Logger::Level threshold)
{
    Logger &logger = Logger::instance();
    m_connection = QObject::connect(&logger, &Logger::lineLogged,
                                    [this](Logger::Level, const QString &line) { m_lines << line; });
    for (int level = Logger::Fatal; level <= threshold; ++level)
        logger.setLevelEnabled(Logger::Level(level), true);
    logger.setSinkLevel(Logger::SignalSink, threshold);
    logger.setSinkEnabled(Logger::SignalSink, true);
}

LogCapture::~LogCapture()
{
    Logger &logger = Logger::instance();
    logger.setSinkEnabled(Logger::SignalSink, false);
    logger.setSinkLevel(Logger::SignalSink, Logger::None);
    // Goes up to Debug whatever the threshold was, so levels that were on before the capture are
    // off afterwards too.
    for (int level = Logger::Fatal; level <= Logger::Debug; ++level)
        logger.setLevelEnabled(Logger::Level(level), false);
    QObject::disconnect(m_connection);
}

/*
 * Matches the variable's text against the logger's own level names, ignoring case and surrounding
 * spaces, and opens the console sink at the level found.
 */
#include "platform/ConsoleLog.h"

#include "platform/Logger.h"

bool ConsoleLog::applyFromEnvironment(const QProcessEnvironment &environment)
{
    const QString wanted = environment.value(QLatin1String(kLevelVariable)).trimmed().toUpper();
    if (wanted.isEmpty())
        return false;
    for (int level = Logger::Fatal; level <= Logger::Debug; ++level) {
        if (Logger::levelName(Logger::Level(level)) != wanted)
            continue;
        Logger &logger = Logger::instance();
        // Levels count up from Fatal to Debug, so WARNING enables Fatal through Warning. Both the
        // logger's levels and the sink's own level are set; less severe levels keep their state.
        for (int enabled = Logger::Fatal; enabled <= level; ++enabled)
            logger.setLevelEnabled(Logger::Level(enabled), true);
        logger.setSinkLevel(Logger::ConsoleSink, Logger::Level(level));
        logger.setSinkEnabled(Logger::ConsoleSink, true);
        return true;
    }
    return false;
}

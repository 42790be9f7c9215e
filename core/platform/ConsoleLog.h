#pragma once

#include <QProcessEnvironment>

// The log's console sink for a run someone watches: a launcher (the local stack's) names a
// level in the environment, and the program's lines of that level and above go to its
// standard error, which the launcher keeps. Without the variable the log stays silent. Used
// by the program's start, before anything logs.
class ConsoleLog
{
public:
    // Holds a level name of the log ("WARNING", "DEBUG", ...).
    static constexpr char kLevelVariable[] = "KELVANI_CONSOLE_LOG";

    // Turns the console sink on at the level the variable names; false, and nothing changed,
    // when it is unset or names no level.
    static bool applyFromEnvironment(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};

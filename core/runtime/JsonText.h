#pragma once

#include <QJsonValue>
#include <QString>

// Compact JSON text (no spaces, no line breaks) of an array or object, as the managers
// keep their id lists and records; any other value gives an empty text. Any thread.
QString jsonValueToCompactString(const QJsonValue &value);

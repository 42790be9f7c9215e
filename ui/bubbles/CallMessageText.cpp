/*
 * Builds the one line a call bubble shows. Direction and a non-zero duration choose among four
 * translated phrases, and the two for calls that lasted get the minutes and seconds appended.
 */
#include "bubbles/CallMessageText.h"

#include "model/message/CallMessage.h"

#include <QCoreApplication>

namespace {

const char kContext[] = "ChatMessageWidget";

// The call sites mark their keys with QT_TRANSLATE_NOOP, so the translation tools find them
// although the lookup takes a variable.
QString translated(const char *key)
{
    return QCoreApplication::translate(kContext, key);
}

} // namespace

QString callDurationText(const CallMessage &call)
{
    // 75 seconds read 01:15 and 3725 seconds 62:05.
    const int seconds = call.getDuration();
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString callMessageText(const CallMessage &call)
{
    if (call.isEmpty())
        return QString();
    // The translations of the lasting calls carry their own separator before the duration.
    if (call.isOutgoing()) {
        return call.getDuration() != 0
                   ? translated(QT_TRANSLATE_NOOP("ChatMessageWidget", "_outgoingCall")) + callDurationText(call)
                         + QLatin1Char(' ')
                   : translated(QT_TRANSLATE_NOOP("ChatMessageWidget", "_outgoingCall0"));
    }
    return call.getDuration() != 0
               ? translated(QT_TRANSLATE_NOOP("ChatMessageWidget", "_incommingCall")) + callDurationText(call)
                     + QLatin1Char(' ')
               : translated(QT_TRANSLATE_NOOP("ChatMessageWidget", "_missedCall"));
}

#pragma once

#include <QString>

class CallMessage;

// The texts of a call bubble, translated in the bubble's context: who called and for how
// long. GUI thread (translations).

// Empty for a call record without caller or callee; otherwise the direction's word, and for
// a call that lasted the duration and a blank after it.
QString callMessageText(const CallMessage &call);
// Minutes and seconds, each at least two digits; the minutes are not capped at an hour.
QString callDurationText(const CallMessage &call);

#pragma once

#include <QString>

class Message;

// The words of a notice line (a control message, a channel's edit notice), translated in
// the notice's context where the program has words of its own for the change; otherwise
// the text the notice carries. GUI thread (translations).
QString noticeText(const Message &message);

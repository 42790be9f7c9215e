#pragma once

#include <QString>

class Message;

// The words of a notice line (a control message, a channel's edit notice): a group's
// membership notice as its fields tell it (`groupNoticeText`), a change the program has
// words of its own for in the notice's context, otherwise the text the notice
// carries. GUI thread (translations).
QString noticeText(const Message &message);

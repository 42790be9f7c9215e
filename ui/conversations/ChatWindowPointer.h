#pragma once

#include <QMetaType>

class ChatWindow;

// The list hands chat windows on by pointer without knowing the class: the pointer is opaque
// to the meta-type system, so signals may carry it while the chat view is built elsewhere.
// Drop this once the list includes the chat window's own header.
Q_DECLARE_OPAQUE_POINTER(ChatWindow *)

#pragma once

#include <QString>

// The wire key that the receipt and edit records share and that a forward drops: the id
// of the message a control record refers to.
namespace ControlKeys {

inline const QString SecondaryMessageId = QStringLiteral("SECONDARY_MESSAGE_ID");

} // namespace ControlKeys

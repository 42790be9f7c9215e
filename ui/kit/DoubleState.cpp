/*
 * Defines the two state texts that setState(bool) writes and isStateTrue() compares.
 */
#include "kit/DoubleState.h"

const QString DoubleState::kTrue = QStringLiteral("true");
const QString DoubleState::kFalse = QStringLiteral("false");

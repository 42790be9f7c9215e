/*
 * Checks a typed channel id; an empty text passes the character test but fails the length test.
 */
#include "profiles/ChannelIdText.h"

#include <QRegularExpression>

namespace ChannelIdText {

bool hasInvalidCharacter(const QString &text)
{
    static const QRegularExpression invalid(QStringLiteral("[^a-z_A-Z_0-9\\.]"));
    return invalid.match(text).hasMatch();
}

bool isLongEnough(const QString &text)
{
    return text.size() >= kMinimumLength;
}

} // namespace ChannelIdText

/*
 * Maps a reply-keyboard key to a JSON object with its command and label and back, and builds the
 * start key, which is told from other keys by its command text alone.
 */
#include "model/entity/CustomKey.h"

#include "model/JsonRead.h"

namespace {

const QString kCommand = QStringLiteral("command");
const QString kText = QStringLiteral("text");

const QString kStartBotCommand = QStringLiteral("_startBot_____________");

} // namespace

QString CustomKey::startBotCommand()
{
    return kStartBotCommand;
}

CustomKey CustomKey::startBotKey()
{
    CustomKey key;
    key.setCommand(kStartBotCommand);
    return key;
}

void CustomKey::clear()
{
    m_command.clear();
    m_text.clear();
}

QJsonObject CustomKey::toJson() const
{
    return QJsonObject{{kCommand, m_command}, {kText, m_text}};
}

// Overwrites both fields even when it returns false, so a label without a command is still stored.
bool CustomKey::fromJson(const QJsonObject &json)
{
    m_command = JsonRead::text(json, kCommand);
    m_text = JsonRead::text(json, kText);
    // isEmpty() is virtual: a CustomKeyClick that has no conversation id yet gets false here even
    // when a command was read.
    return !isEmpty();
}

bool CustomKey::operator==(const CustomKey &other) const
{
    return m_command == other.m_command && m_text == other.m_text;
}

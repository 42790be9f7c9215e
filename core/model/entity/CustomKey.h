#pragma once

#include "runtime/AbstractJsonable.h"

#include <QMetaType>
#include <QString>

// One key of a bot's reply keyboard: the command it sends to the bot and its label.
class CustomKey : public AbstractJsonable
{
public:
    CustomKey() = default;
    ~CustomKey() override = default;

    // The body of the message the key sends to the bot.
    QString command() const { return m_command; }
    void setCommand(const QString &command) { m_command = command; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    // The command that starts a bot instead of being sent to it.
    static QString startBotCommand();
    // A key with the start command and no label.
    static CustomKey startBotKey();
    bool isStartBotKey() const { return m_command == startBotCommand(); }

    void clear() override;
    bool isEmpty() const override { return m_command.isEmpty(); }

    QJsonObject toJson() const override;
    // Reads "command" and "text" (absent keys empty the fields); true when not isEmpty().
    bool fromJson(const QJsonObject &json) override;

    bool operator==(const CustomKey &other) const;
    bool operator!=(const CustomKey &other) const { return !(*this == other); }

private:
    QString m_command;
    QString m_text;
};

Q_DECLARE_METATYPE(CustomKey)

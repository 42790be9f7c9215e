#pragma once

#include "model/entity/CustomKeyboard.h"
#include "runtime/AbstractDBJsonable.h"

#include <QMetaType>
#include <QString>

// One bot as the web API delivers it, keyed by its bare id; the stored form also keeps the
// bot's current reply keyboard. URLs are kept and returned as received.
class BotData : public AbstractDBJsonable
{
public:
    BotData() = default;
    ~BotData() override = default;

    // The bot's id, which is also its conversation's id.
    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString startText() const { return m_startText; }
    void setStartText(const QString &startText) { m_startText = startText; }
    QString avatarThumbnailURL() const { return m_avatarThumbnailURL; }
    void setAvatarThumbnailURL(const QString &url) { m_avatarThumbnailURL = url; }
    QString avatarURL() const { return m_avatarURL; }
    void setAvatarURL(const QString &url) { m_avatarURL = url; }
    // The public handle without the at sign.
    QString link() const { return m_link; }
    void setLink(const QString &link) { m_link = link; }
    CustomKeyboard keyboard() const { return m_keyboard; }
    void setKeyboard(const CustomKeyboard &keyboard) { m_keyboard = keyboard; }
    // "1" or "2" for an official bot, "0" otherwise.
    QString official() const { return m_official; }
    void setOfficial(const QString &official) { m_official = official; }

    // The link with "@" in front.
    QString handle() const;
    bool isOfficial() const;
    // A bot counts as started once its keyboard no longer offers the start-bot key.
    bool isStarted() const { return !m_keyboard.hasStartBotKey(); }

    // Empties id, name, start text, both URLs and the keyboard; the rest stays.
    void clear() override;
    bool isEmpty() const override { return m_id.isEmpty(); }

    QJsonObject toJson() const override;
    // Reads every wire key (absent ones empty their fields, "Official" becomes "0"); the id
    // is cut at the first "@". True when the id is not empty.
    bool fromJson(const QJsonObject &json) override;
    // The wire form plus "KEYBOARD_DATA", the keyboard's JSON array.
    QJsonObject toDBJson() const override;
    bool fromDBJson(const QJsonObject &json) override;

private:
    QString m_id;
    QString m_name;
    QString m_description;
    QString m_startText;
    QString m_avatarThumbnailURL;
    QString m_avatarURL;
    QString m_link;
    CustomKeyboard m_keyboard;
    QString m_official;
};

Q_DECLARE_METATYPE(BotData)

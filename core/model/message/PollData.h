#pragma once

#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

class Message;

namespace PollType {
enum Type {
    None = 0,
    Radio = 1,
    Checkbox = 2,
    Commentbox = 3,
};
} // namespace PollType

// One answer of a poll. An option whose id is "-1" is no option.
class PollOption
{
public:
    PollOption();
    PollOption(const QString &optionId, const QString &text, bool displayCommentBox);
    // Starts with an empty id, then reads `json`; an object missing a key leaves it so.
    explicit PollOption(const QJsonObject &json);

    QString optionId() const { return m_optionId; }
    void setOptionId(const QString &optionId) { m_optionId = optionId; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool displayCommentBox() const { return m_displayCommentBox; }
    void setDisplayCommentBox(bool display) { m_displayCommentBox = display; }

    // Resets only the id to "-1".
    void clear();
    bool isEmpty() const;

    static const QStringList &requiredKeys();
    static bool hasRequiredKeys(const QJsonObject &json);
    QJsonObject toJson() const;
    // Nothing changes when a required key is missing; an id that is not a string is kept.
    void fromJson(const QJsonObject &json);

private:
    QString m_optionId;
    QString m_text;
    bool m_displayCommentBox = false;
};

// The definition of a channel poll: question, kind of answer, answers ordered by their id
// as text, comment-box settings. The channel id and the result visibility are local: they
// travel beside the poll when it is created, never inside it.
class PollData
{
public:
    PollData() = default;
    explicit PollData(const QJsonObject &json);
    // The poll of a POLL message, carried as an object or as its JSON text; the empty
    // poll for any other minor type or text that does not parse (MessageContent.cpp).
    explicit PollData(const Message &message);
    // A new poll of the type word with one answer per text, ids "1", "2", ... in order;
    // an unknown type word gives a poll that is none.
    PollData(const QString &typeWord, const QString &question, const QStringList &answers);

    QString pollId() const { return m_pollId; }
    void setPollId(const QString &pollId) { m_pollId = pollId; }
    QString question() const { return m_question; }
    void setQuestion(const QString &question) { m_question = question; }
    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    bool haveCommentBox() const { return m_haveCommentBox; }
    void setHaveCommentBox(bool have) { m_haveCommentBox = have; }
    int commentBoxCharsLimit() const { return m_commentBoxCharsLimit; }
    void setCommentBoxCharsLimit(int limit) { m_commentBoxCharsLimit = limit; }
    QMap<QString, PollOption> options() const { return m_options; }
    void setOptions(const QMap<QString, PollOption> &options) { m_options = options; }
    QString channelId() const { return m_channelId; }
    void setChannelId(const QString &channelId) { m_channelId = channelId; }
    bool viewResultStatus() const { return m_viewResultStatus; }
    void setViewResultStatus(bool status) { m_viewResultStatus = status; }
    bool havePayment() const { return m_havePayment; }
    void setHavePayment(bool have) { m_havePayment = have; }

    // A poll of type 0 is none and is never sent.
    bool isNone() const { return m_type == PollType::None; }
    // Resets the type and the payment flag; the rest stays.
    void clear();
    // Stores the option under its id, replacing one stored there.
    void addOption(const PollOption &option);

    static const QStringList &requiredKeys();
    static bool hasRequiredKeys(const QJsonObject &json);
    QJsonObject toJson() const;
    // Clears, then reads the poll when every required key is present; the answers read
    // replace the stored ones.
    void fromJson(const QJsonObject &json);

    // "radio", "checkbox", "commentbox"; "None" for any other value.
    static QString typeToString(int type);
    // The type whose word equals `word` exactly, else 0.
    static int typeFromString(const QString &word);
    static QStringList typeWords();

private:
    QString m_pollId;
    QString m_question;
    bool m_enable = false;
    int m_type = PollType::None;
    bool m_haveCommentBox = false;
    int m_commentBoxCharsLimit = 0;
    QMap<QString, PollOption> m_options;
    QString m_channelId;
    bool m_viewResultStatus = false;
    bool m_havePayment = false;
};

Q_DECLARE_METATYPE(PollData)

/*
 * Models a poll and its answer options and converts both to and from JSON. A poll is built either
 * from a type word, a question and a list of answers, or from a JSON object that must hold the
 * required keys. Options are kept under their ids, and each reads and writes its own JSON object
 * within the poll's array. The poll's type goes through a word table that also supplies the list
 * of known words.
 */
#include "model/message/PollData.h"

#include "model/JsonRead.h"
#include "model/WordTable.h"

#include <QJsonArray>
#include <QVariant>


namespace {

const QString kPollId = QStringLiteral("PollID");
const QString kQuestion = QStringLiteral("Question");
const QString kEnable = QStringLiteral("Enable");
const QString kType = QStringLiteral("Type");
const QString kHaveCommentBox = QStringLiteral("HaveCommentBox");
const QString kCommentBoxCharsLimit = QStringLiteral("CommentBoxCharsLimit");
const QString kOptions = QStringLiteral("Options");
const QString kHavePayment = QStringLiteral("HavePayment");
const QString kOptionId = QStringLiteral("OptionID");
const QString kOptionText = QStringLiteral("Text");
const QString kDisplayCommentBox = QStringLiteral("DisplayCommentBox");
// Marks an option as unset: isEmpty compares with this text alone, so no real answer may use it as
// its id.
const QString kNoOptionId = QStringLiteral("-1");

// Returning a reference to the array keeps its length, which the loop in typeWords needs. A fourth
// entry does not compile until the 3 in this signature is raised too.
const WordEntry (&pollTypeWords())[3]
{
    static const WordEntry table[] = {
        {PollType::Radio, QStringLiteral("radio")},
        {PollType::Checkbox, QStringLiteral("checkbox")},
        {PollType::Commentbox, QStringLiteral("commentbox")},
    };
    return table;
}

// Question and answer texts accept any scalar: numbers and flags read as their text, and
// a string ends at its first NUL character. Kept apart from JsonRead::text, which reads
// only strings.
QString scalarText(const QJsonValue &value)
{
    QString text;
    // The number 5 reads as "5" and true as "true"; null, arrays and objects give empty text.
    switch (value.type()) {
    case QJsonValue::String:
        text = value.toString();
        break;
    case QJsonValue::Double:
    case QJsonValue::Bool:
        text = value.toVariant().toString();
        break;
    default:
        return QString();
    }
    // A NUL at index 2 keeps the first two characters, and one at index 0 leaves nothing.
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}


} // namespace

PollOption::PollOption()
    : m_optionId(kNoOptionId)
{
}

PollOption::PollOption(const QString &optionId, const QString &text, bool displayCommentBox)
    : m_optionId(optionId), m_text(text), m_displayCommentBox(displayCommentBox)
{
}

PollOption::PollOption(const QJsonObject &json)
{
    fromJson(json);
}

void PollOption::clear()
{
    // Resetting the id is enough to make the option empty; the text and the flag keep their
    // values.
    m_optionId = kNoOptionId;
}

bool PollOption::isEmpty() const
{
    return m_optionId == kNoOptionId;
}

const QStringList &PollOption::requiredKeys()
{
    static const QStringList keys = {kOptionId, kOptionText, kDisplayCommentBox};
    return keys;
}

bool PollOption::hasRequiredKeys(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, requiredKeys());
}

QJsonObject PollOption::toJson() const
{
    return QJsonObject{{kOptionId, m_optionId},
                       {kOptionText, m_text},
                       {kDisplayCommentBox, m_displayCommentBox}};
}

void PollOption::fromJson(const QJsonObject &json)
{
    // With a key missing nothing is read, and the option keeps the values it had.
    if (!hasRequiredKeys(json))
        return;
    const QJsonValue id = json.value(kOptionId);
    if (id.isString())
        m_optionId = id.toString();
    m_text = scalarText(json.value(kOptionText));
    m_displayCommentBox = JsonRead::isTrue(json, kDisplayCommentBox);
}

PollData::PollData(const QJsonObject &json)
{
    fromJson(json);
}

PollData::PollData(const QString &typeWord, const QString &question, const QStringList &answers)
{
    m_type = typeFromString(typeWord);
    // A word that yields no type stops here, before the question and answers are taken.
    if (isNone())
        return;
    m_question = question;
    m_commentBoxCharsLimit = 10;
    m_enable = true;
    // Ids count from 1 as text: the answers "Yes" and "No" become options "1" and "2", which can
    // never meet the unset id.
    for (int i = 0; i < answers.size(); ++i)
        addOption(PollOption(QString::number(i + 1), answers.at(i), false));
}

void PollData::clear()
{
    m_type = PollType::None;
    m_havePayment = false;
}

void PollData::addOption(const PollOption &option)
{
    m_options.insert(option.optionId(), option);
}

const QStringList &PollData::requiredKeys()
{
    // HavePayment is left out on purpose of the check, so an object without it is still read.
    static const QStringList keys = {kCommentBoxCharsLimit, kEnable, kHaveCommentBox, kPollId,
                                     kOptions, kQuestion, kType};
    return keys;
}

bool PollData::hasRequiredKeys(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, requiredKeys());
}

QJsonObject PollData::toJson() const
{
    QJsonArray options;
    for (const PollOption &option : m_options)
        options.append(option.toJson());
    // Enable and HaveCommentBox travel as the numbers 1 and 0, while HavePayment travels as a JSON
    // boolean.
    QJsonObject json{{kQuestion, m_question},
                     {kType, typeToString(m_type)},
                     {kCommentBoxCharsLimit, m_commentBoxCharsLimit},
                     {kEnable, m_enable ? 1 : 0},
                     {kHaveCommentBox, m_haveCommentBox ? 1 : 0},
                     {kHavePayment, m_havePayment},
                     {kOptions, options}};
    // A poll without an id leaves the key out. Since PollID is a required key, fromJson accepts
    // such an object only once an id has been added.
    if (!m_pollId.isEmpty())
        json.insert(kPollId, m_pollId);
    return json;
}

void PollData::fromJson(const QJsonObject &json)
{
    // Resets the type before the key check, so a refused object leaves a poll of type None.
    clear();
    if (!hasRequiredKeys(json))
        return;
    m_pollId = json.value(kPollId).toString();
    m_question = scalarText(json.value(kQuestion));
    m_type = typeFromString(json.value(kType).toString());
    m_commentBoxCharsLimit = JsonRead::wholeInt(json.value(kCommentBoxCharsLimit));
    // Any whole number but 0 switches the flag on, which matches the 1 and 0 that toJson writes.
    m_enable = JsonRead::wholeInt(json.value(kEnable)) != 0;
    m_haveCommentBox = JsonRead::wholeInt(json.value(kHaveCommentBox)) != 0;
    m_havePayment = JsonRead::isTrue(json, kHavePayment);
    // Answers read replace the stored ones, so reading a poll again cannot keep stale ones.
    m_options.clear();
    // A value that is not an array reads as an empty one, leaving the poll without options.
    const QJsonArray options = json.value(kOptions).toArray();
    for (const QJsonValue &option : options)
        addOption(PollOption(option.toObject()));
}

QString PollData::typeToString(int type)
{
    // This word is not in the table, so typeWords does not list it.
    static const QString none = QStringLiteral("None");
    return wordOf(pollTypeWords(), type, none);
}

int PollData::typeFromString(const QString &word)
{
    return valueOf(pollTypeWords(), word);
}

QStringList PollData::typeWords()
{
    // Gives "radio", "checkbox" and "commentbox", in table order.
    QStringList words;
    for (const WordEntry &entry : pollTypeWords())
        words.append(entry.word);
    return words;
}

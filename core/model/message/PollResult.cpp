/*
 * Fills a poll's results from the server's JSON in one pass that writes straight into the fields.
 * A false return can therefore leave new values beside earlier ones. The poll id is not touched
 * here and has to come through its setter.
 */
#include "model/message/PollResult.h"

#include "model/JsonRead.h"

#include <QJsonArray>

namespace {

const QString kLastUpdate = QStringLiteral("LastUpdate");
const QString kQuestion = QStringLiteral("Question");
const QString kTotalVotes = QStringLiteral("TotalVotes");
const QString kOptions = QStringLiteral("Options");
const QString kUserVote = QStringLiteral("UserVote");
const QString kOptionId = QStringLiteral("OptionID");
const QString kText = QStringLiteral("Text");
const QString kVotesCount = QStringLiteral("VotesCount");

} // namespace

PollResultOption::PollResultOption(const QJsonObject &json)
    : m_optionId(JsonRead::text(json, kOptionId))
    , m_text(JsonRead::text(json, kText))
    , m_votesCount(JsonRead::stringOrWholeInt(json.value(kVotesCount)))
{
}

bool PollResult::fromJson(const QJsonObject &json)
{
    if (!json.contains(kLastUpdate))
        return false;
    m_lastUpdate = JsonRead::stringOrWholeInt(json.value(kLastUpdate));
    if (!json.contains(kQuestion))
        return false;
    m_question = JsonRead::text(json, kQuestion);
    if (!json.contains(kTotalVotes))
        return false;
    m_totalVotes = JsonRead::stringOrWholeInt(json.value(kTotalVotes));
    const QJsonValue options = json.value(kOptions);
    if (!options.isArray())
        return false;
    // Cleared only once "Options" is known to be an array, so a malformed one leaves the earlier
    // answers; a missing "UserVote" is noticed only after they have been replaced.
    m_options.clear();
    for (const QJsonValue &element : options.toArray()) {
        if (!element.isObject())
            continue;
        const PollResultOption option(element.toObject());
        // Of two elements with the same id the later one stays.
        m_options.insert(option.optionId(), option);
    }
    if (!json.contains(kUserVote))
        return false;
    m_userVote = JsonRead::text(json, kUserVote);
    return true;
}

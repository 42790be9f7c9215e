/*
 * Supplies the thumbnail and full-picture URLs of the selectable chat backgrounds. current() takes
 * them from a setting that holds a JSON list, and falls back to URLs built from the table below
 * when the setting is absent or refused. A configured list is taken whole or not at all:
 * fromSettingText checks its length and passes each pair through isWellFormed. toSettingText
 * writes the same format that fromSettingText reads.
 */
#include "appearance/ChatBackgroundPictures.h"

#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"
#include "runtime/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const char kSettingKey[] = "ChatBackgroundPictures";
const char kAccount[] = "ba1be41cb426663d820dbabdcada7a0a";
const char kExpires[] = "4099680000";

// One stored object name serves both URLs, but each has its own signature, since folder and suffix
// differ. In Swift's temporary URLs the signature covers the path and the expiry, so account,
// name, expiry and signatures can only change together.
struct BuiltInPicture {
    const char *name;
    const char *thumbnailSignature;
    const char *pictureSignature;
};

// A row too few would still compile and leave null strings in the last entry, so the table and
// kCount must change together.
const BuiltInPicture kBuiltIn[ChatBackgroundPictures::kCount] = {
    {"1bf7e91b12c16cbe9fb423c036e648a7d8bdfa65", "8aad6596ec16518738c6c97873c696176b274108",
     "0f3a705699715ac3010d691836557a0fc5a52216"},
    {"38de8c7ec7cc87c93366b7e872b49c9cad4c3214", "07b8c10b721fc03ed65350dbb835dc815447217f",
     "3f7b4eded4231846db4a0a77376a2931dce4cd28"},
    {"0b8fe8ef5b04224f9c79b5f704f5a1e4b85c72d8", "9c681c075a98cb429974bb7b138d39884d02302a",
     "a0d7eab3bdb3e0846d89541f52241f7f4ef79374"},
    {"963945f74ae1ee04fafded83e1cf0f8900569791", "33803b4f8448f02e602131b991c4b888190c64ec",
     "2d29a443ee0c7f6d91202b5185385472f8e8de99"},
    {"f2f418a5e0ab0a0069a38c4c5e1017edd472b8ff", "1bb01d3630099a50a98511c7343da6df1debe8b5",
     "b887a0ab9c58a83dad33de85dc01e35fba3f8492"},
    {"eedb4a5d7b9be82c4d2f51d3b96b95ae9146ab37", "c5b954adbf145c9a6c491344415742b4702cc968",
     "b834bb481a73972334f00d3ff6507cc483542ae7"},
    {"794155e904b4b33c07e63d51f47853e59e086964", "4e06f4ea57d3490ac92cc08bd3ff9ef9ff7f7247",
     "ccb011ea66ee1add0392a1ea0ce2e984f7fff28d"},
    {"863f3b0f923f307348d4e99164a608debdaaf6a8", "451da9b5adf9bf3ea71b8d343356bec9cf90c46a",
     "28e61897ee09e452b71c62554c46ac442ffcd027"},
};

QString objectUrl(const char *folder, const QString &name, const char *suffix, const char *signature)
{
    // All values go into a single arg() call, which fills the places in one pass; a percent sign
    // inside a value is not taken for another placeholder.
    return QStringLiteral("%1/v1/AUTH_%2/%3/%4%5?temp_url_sig=%6&temp_url_expires=%7&extra")
            .arg(ServiceEndpoints::storageBaseUrl(), QLatin1String(kAccount), QLatin1String(folder), name, QLatin1String(suffix),
                 QLatin1String(signature), QLatin1String(kExpires));
}

// Server, account, folder, name, suffix: captured so that the pair can be compared.
const QRegularExpression &objectPattern()
{
    // The pattern alone accepts either folder with either suffix; isWellFormed settles which
    // belong together. The server group admits no slash, so an address with a path of its own
    // before the version part does not match.
    static const QRegularExpression pattern(QStringLiteral(
            "^(https?://[^/?#@\\s]+)/v1/AUTH_([0-9a-fA-F]{32})/(sc|mc)/([0-9a-fA-F]{40})(\\.thumbnail\\.jpg|\\.jpg)"
            "\\?temp_url_sig=[0-9a-fA-F]{40}&temp_url_expires=[0-9]{1,12}&extra$"));
    return pattern;
}

} // namespace

QString ChatBackgroundPictures::settingKey()
{
    return QLatin1String(kSettingKey);
}

QVector<ChatBackgroundPictures::Picture> ChatBackgroundPictures::builtIn()
{
    QVector<Picture> pictures;
    for (const BuiltInPicture &picture : kBuiltIn) {
        const QString name = QLatin1String(picture.name);
        pictures.append({objectUrl("sc", name, ".thumbnail.jpg", picture.thumbnailSignature),
                         objectUrl("mc", name, ".jpg", picture.pictureSignature)});
    }
    return pictures;
}

QVector<ChatBackgroundPictures::Picture> ChatBackgroundPictures::current()
{
    QString text;
    QVector<Picture> pictures;
    // An unset or empty setting falls back without a word; only text that is present and refused
    // is logged.
    if (!SettingsStore::instance()->getSetting(settingKey(), text) || text.isEmpty())
        return builtIn();
    if (!fromSettingText(text, &pictures)) {
        KLOG(Logger::Warning, QStringLiteral("chat background addresses refused, the built-in ones apply"));
        return builtIn();
    }
    return pictures;
}

bool ChatBackgroundPictures::isWellFormed(const Picture &picture)
{
    const QRegularExpressionMatch thumbnail = objectPattern().match(picture.thumbnailUrl);
    const QRegularExpressionMatch full = objectPattern().match(picture.pictureUrl);
    if (!thumbnail.hasMatch() || !full.hasMatch())
        return false;
    // Besides the right folder and suffix on each side, both URLs must share server, account and
    // name. A swapped pair fails at once, as the thumbnail would be in "mc". The comparison minds
    // case although the pattern takes both, so one name in capitals and the other in small letters
    // is refused. Signatures and expiry are checked for form only.
    return thumbnail.captured(3) == QLatin1String("sc") && thumbnail.captured(5) == QLatin1String(".thumbnail.jpg")
           && full.captured(3) == QLatin1String("mc") && full.captured(5) == QLatin1String(".jpg")
           && thumbnail.captured(1) == full.captured(1) && thumbnail.captured(2) == full.captured(2)
           && thumbnail.captured(4) == full.captured(4);
}

// Writes each pair as thumbnail first, then full picture, and checks nothing: a list of any length
// but kCount is written, yet refused when read back.
QString ChatBackgroundPictures::toSettingText(const QVector<Picture> &pictures)
{
    QJsonArray list;
    for (const Picture &picture : pictures)
        list.append(QJsonArray{picture.thumbnailUrl, picture.pictureUrl});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

bool ChatBackgroundPictures::fromSettingText(const QString &text, QVector<Picture> *out)
{
    // Text that is not valid JSON gives a null document, which is no array and is refused by the
    // next test.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray() || document.array().size() != kCount)
        return false;
    // Pairs are gathered here first, so one bad pair after seven good ones leaves the caller's
    // list untouched.
    QVector<Picture> pictures;
    for (const QJsonValue &value : document.array()) {
        // An entry that is no array becomes an empty one, and reading past its end gives empty
        // strings, so the size can be tested after the reads. A third element is refused as well.
        const QJsonArray pair = value.toArray();
        const Picture picture{pair.at(0).toString(), pair.at(1).toString()};
        if (pair.size() != 2 || !isWellFormed(picture))
            return false;
        pictures.append(picture);
    }
    *out = pictures;
    return true;
}

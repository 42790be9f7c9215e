/*
 * Makes the stored text of an app-lock passcode and checks typed entries against it. storedForm
 * derives a key with a new salt and joins the parts into one text. matches asks the preferences
 * whether a passcode is set, then matchesStored chooses by form: a salted text is split and the
 * key derived again with its own salt and rounds, anything else is compared with the legacy digest
 * text. A salted text that does not parse, or a failed derivation, ends as no match.
 */
#include "runtime/Passcode.h"

#include "platform/Logger.h"
#include "runtime/MainSettings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace Passcode {

namespace {

const QString kTag = QStringLiteral("pbkdf2-sha256");
const QChar kSeparator = QLatin1Char('$');
// "", tag, rounds, salt, key
constexpr int kParts = 5;
constexpr int kSaltBytes = 16;
// matchesSalted demands exactly this key length, so changing it would make the salted texts
// already stored unusable.
constexpr int kKeyBytes = 32;
// A legacy digest text decodes at most 20 digest bytes, one unit each at most.
constexpr int kLegacyMaxLength = 20;
// Bounds on the rounds a stored text may name, so a damaged value cannot stall the lock.
constexpr int kMinRounds = 1000;
constexpr int kMaxRounds = 20000000;

QByteArray derive(const QString &passcode, const QByteArray &salt, int rounds)
{
    const QByteArray secret = passcode.toUtf8();
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(), rounds, EVP_sha256(), key.size(),
                          reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return {};
    return key;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // derive returns an empty array on failure; the emptiness test keeps that from ever counting
    // as a match.
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Every unit is looked at whatever the first difference, so the time tells nothing.
bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    ushort difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= a.at(i).unicode() ^ b.at(i).unicode();
    return difference == 0;
}

bool isSalted(const QString &stored)
{
    // The tag with its separators is only 15 units, short enough to fit in a legacy text, so the
    // length is tested too.
    return stored.size() > kLegacyMaxLength && stored.startsWith(kSeparator + kTag + kSeparator);
}

bool matchesSalted(const QString &stored, const QString &entered)
{
    // The leading separator yields an empty first part, which puts the rounds at index 2. Base64
    // has no '$', so salt and key are never split.
    const QStringList parts = stored.split(kSeparator);
    bool numeric = false;
    const int rounds = parts.size() == kParts ? parts.at(2).toInt(&numeric) : 0;
    const auto decode = [](const QString &part) {
        const auto result = QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return result ? *result : QByteArray();
    };
    const QByteArray salt = parts.size() == kParts ? decode(parts.at(3)) : QByteArray();
    const QByteArray key = parts.size() == kParts ? decode(parts.at(4)) : QByteArray();
    if (!numeric || rounds < kMinRounds || rounds > kMaxRounds || salt.isEmpty() || key.size() != kKeyBytes) {
        KLOG(Logger::Warning, QStringLiteral("stored passcode damaged, it cannot unlock"));
        return false;
    }
    return sameBytes(derive(entered, salt, rounds), key);
}

} // namespace

QString digestText(const QString &passcode)
{
    QByteArray digest = QCryptographicHash::hash(passcode.toUtf8(), QCryptographicHash::Sha1);
    const int zero = digest.indexOf('\0');
    if (zero >= 0)
        digest.truncate(zero);
    return QString::fromUtf8(digest);
}

QString storedForm(const QString &passcode, int rounds)
{
    if (passcode.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words; a size that is not a multiple of 4 would leave
    // the last bytes uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / int(sizeof(quint32)));
    const QByteArray key = derive(passcode, salt, rounds);
    if (key.isEmpty())
        return {};
    return QStringList{QString(), kTag, QString::number(rounds), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(key.toBase64())}
            .join(kSeparator);
}

bool matchesStored(const QString &stored, const QString &entered)
{
    if (entered.isEmpty())
        return false;
    if (isSalted(stored))
        return matchesSalted(stored, entered);
    return sameText(digestText(entered), stored);
}

bool matches(const MainSettings &settings, const QString &entered)
{
    // hasPasscode comes first, as the no-passcode words would otherwise be compared like a legacy
    // digest.
    return settings.hasPasscode() && matchesStored(settings.password(), entered);
}

bool isLegacyForm(const QString &stored)
{
    // Whatever is not salted counts as legacy, even "NOPASSWORD", so the answer means something
    // only when a passcode is set.
    return !isSalted(stored);
}

} // namespace Passcode

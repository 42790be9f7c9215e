/*
 * Answers whether a protocol or top-level domain is known by hashing the text and looking the hash
 * up in a set. `init` builds the CRC table first and then hashes the built-in lists through it,
 * and lookups use the same function, so both sides agree. The texts themselves aren't kept.
 */
#include "text/DomainValidator.h"

namespace {

constexpr quint32 kCrcPolynomial = 0x04C11DB7;

// Plain names without "://"; a lookup has to pass them in the same form.
const char *const kProtocols[] = {"http", "https", "ftp"};

const char *const kTopLevelDomains[] = {
    "ac", "ad", "ae", "af", "ag", "ai", "al", "am", "an", "ao", "aq", "ar", "as", "at", "au",
    "aw", "ax", "az", "ba", "bb", "bd", "be", "bf", "bg", "bh", "bi", "bj", "bm", "bn", "bo",
    "br", "bs", "bt", "bv", "bw", "by", "bz", "ca", "cc", "cd", "cf", "cg", "ch", "ci", "ck",
    "cl", "cm", "cn", "co", "cr", "cu", "cv", "cx", "cy", "cz", "de", "dj", "dk", "dm", "do",
    "dz", "ec", "ee", "eg", "eh", "er", "es", "et", "eu", "fi", "fj", "fk", "fm", "fo", "fr",
    "ga", "gd", "ge", "gf", "gg", "gh", "gi", "gl", "gm", "gn", "gp", "gq", "gr", "gs", "gt",
    "gu", "gw", "gy", "hk", "hm", "hn", "hr", "ht", "hu", "id", "ie", "il", "im", "in", "io",
    "iq", "ir", "is", "it", "je", "jm", "jo", "jp", "ke", "kg", "kh", "ki", "km", "kn", "kp",
    "kr", "kw", "ky", "kz", "la", "lb", "lc", "li", "lk", "lr", "ls", "lt", "lu", "lv", "ly",
    "ma", "mc", "md", "me", "mg", "mh", "mk", "ml", "mm", "mn", "mo", "mp", "mq", "mr", "ms",
    "mt", "mu", "mv", "mw", "mx", "my", "mz", "na", "nc", "ne", "nf", "ng", "ni", "nl", "no",
    "np", "nr", "nu", "nz", "om", "pa", "pe", "pf", "pg", "ph", "pk", "pl", "pm", "pn", "pr",
    "ps", "pt", "pw", "py", "qa", "re", "ro", "ru", "rs", "rw", "sa", "sb", "sc", "sd", "se",
    "sg", "sh", "si", "sj", "sk", "sl", "sm", "sn", "so", "sr", "ss", "st", "su", "sv", "sx",
    "sy", "sz", "tc", "td", "tf", "tg", "th", "tj", "tk", "tl", "tm", "tn", "to", "tp", "tr",
    "tt", "tv", "tw", "tz", "ua", "ug", "uk", "um", "us", "uy", "uz", "va", "vc", "ve", "vg",
    "vi", "vn", "vu", "wf", "ws", "ye", "yt", "yu", "za", "zm", "zw", "arpa", "aero", "asia",
    "biz", "cat", "com", "coop", "info", "int", "jobs", "mobi", "museum", "name", "net", "org",
    "post", "pro", "tel", "travel", "xxx", "edu", "gov", "mil", "local", "xn--lgbbat1ad8j",
    "xn--54b7fta0cc", "xn--fiqs8s", "xn--fiqz9s", "xn--wgbh1c", "xn--node", "xn--j6w193g",
    "xn--h2brj9c", "xn--mgbbh1a71e", "xn--fpcrj9c3d", "xn--gecrj9c", "xn--s9brj9c",
    "xn--xkc2dl3a5ee0h", "xn--45brj9c", "xn--mgba3a4f16a", "xn--mgbayh7gpa", "xn--80ao21a",
    "xn--mgbx4cd0ab", "xn--l1acc", "xn--mgbc0a9azcg", "xn--mgb9awbf", "xn--mgbai9azgqp6j",
    "xn--ygbi2ammx", "xn--wgbl6a", "xn--p1ai", "xn--mgberp4a5d4ar", "xn--90a3ac",
    "xn--yfro4i67o", "xn--clchc0ea0b2g2a9gcd", "xn--3e0b707e", "xn--fzc2c9e2c",
    "xn--xkc2al3hye2a", "xn--mgbtf8fl", "xn--kprw13d", "xn--kpry57d", "xn--o3cw4h",
    "xn--pgbs0dh", "xn--j1amh", "xn--mgbaam7a8h", "xn--mgb2ddes", "xn--ogbpf8fl",
    "\xD1\x80\xD1\x84"};

} // namespace

DomainValidator *DomainValidator::instance()
{
    // Allocated once and not deleted, so it stays usable while other static objects are destroyed.
    static DomainValidator *validator = new DomainValidator;
    return validator;
}

void DomainValidator::init()
{
    // Must come first: adding an entry hashes it, and with a table still all zeros the stored
    // values would not match later lookups.
    buildCrcTable();
    addProtocols();
    addTopLevelDomains();
}

bool DomainValidator::isKnownProtocol(QStringView protocol) const
{
    // The hash depends on case, so "HTTP" isn't found where "http" was added.
    return m_protocols.contains(crc32(protocol));
}

bool DomainValidator::isKnownTopLevelDomain(QStringView label) const
{
    return m_topLevelDomains.contains(crc32(label));
}

void DomainValidator::addProtocol(const QString &protocol)
{
    m_protocols.insert(crc32(protocol));
}

void DomainValidator::addTopLevelDomain(const QString &label)
{
    m_topLevelDomains.insert(crc32(label));
}

quint32 DomainValidator::crc32(QStringView text) const
{
    // Gives the value the full computation would also reach for no bytes: the start value XORed
    // with itself.
    if (text.isEmpty())
        return 0;
    quint32 crc = 0xFFFFFFFFu;
    for (QChar unit : text) {
        const ushort value = unit.unicode();
        // Low byte first, then the high byte. "a" is hashed as the bytes 61 00, so the result
        // differs from the CRC of the single byte 61.
        crc = m_crcTable[(crc ^ (value & 0xFF)) & 0xFF] ^ (crc >> 8);
        crc = m_crcTable[(crc ^ (value >> 8)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Entry i: the bit-reflected i, run through eight most-significant-bit-first steps of the
// polynomial, reflected back.
void DomainValidator::buildCrcTable()
{
    for (quint32 i = 0; i < 256; ++i) {
        // For i = 1 the reflected byte is 0x80, so the value starts as 0x80000000 and the first
        // step already applies the polynomial.
        quint32 value = reflectBits(i, 8) << 24;
        for (int step = 0; step < 8; ++step)
            value = (value & 0x80000000u) ? (value << 1) ^ kCrcPolynomial : value << 1;
        // Reflected back because `crc32` shifts right and takes its index from the low byte.
        m_crcTable[i] = reflectBits(value, 32);
    }
}

void DomainValidator::addProtocols()
{
    for (const char *protocol : kProtocols)
        addProtocol(QString::fromLatin1(protocol));
}

void DomainValidator::addTopLevelDomains()
{
    // Read as UTF-8 because the last entry isn't ASCII: its four bytes are two characters, which
    // Latin-1 would turn into four.
    for (const char *label : kTopLevelDomains)
        addTopLevelDomain(QString::fromUtf8(label));
}

quint32 DomainValidator::reflectBits(quint32 value, int bits)
{
    quint32 reflected = 0;
    for (int bit = 0; bit < bits; ++bit) {
        // Bit b moves to bits - 1 - b: with 8 bits, 0x06 (bits 1 and 2) becomes 0x60 (bits 6 and
        // 5).
        if (value & (1u << bit))
            reflected |= 1u << (bits - 1 - bit);
    }
    return reflected;
}

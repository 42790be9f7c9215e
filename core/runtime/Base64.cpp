#include "runtime/Base64.h"

#include <openssl/evp.h>

#include <array>

namespace {

const int kGroupChars = 4;
const int kGroupBytes = 3;
const char kPadding = '=';
const signed char kNotInAlphabet = -1;

// The 6-bit value of every byte of the standard alphabet; kNotInAlphabet for the rest.
constexpr std::array<signed char, 256> sextets()
{
    std::array<signed char, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[size_t(byte)] = kNotInAlphabet;
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = static_cast<signed char>(value);
    return table;
}
constexpr std::array<signed char, 256> kSextets = sextets();

int sextet(char c)
{
    return kSextets[static_cast<unsigned char>(c)];
}

// A group's four characters each look up their bits already in place; a character outside
// the alphabet sets a bit above the 24 a group fills, so one test checks all four.
constexpr quint32 kBadCharacter = 1u << 24;
constexpr std::array<quint32, 256> placedSextets(int shift)
{
    std::array<quint32, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[size_t(byte)] = kSextets[size_t(byte)] < 0 ? kBadCharacter : quint32(kSextets[size_t(byte)]) << shift;
    return table;
}
constexpr std::array<quint32, 256> kPlaced[4] = {placedSextets(18), placedSextets(12), placedSextets(6),
                                                 placedSextets(0)};

quint32 groupBits(const char *text)
{
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    return kPlaced[0][c[0]] | kPlaced[1][c[1]] | kPlaced[2][c[2]] | kPlaced[3][c[3]];
}

// Decodes canonical text: whole groups of four alphabet characters, only the last of them
// ending in one or two "=". On such text the lenient decoding gives the same bytes (the
// bits of a partial group that make no whole byte are dropped by both). False for anything
// else, which then takes the lenient path.
bool decodeCanonical(const char *text, int size, QByteArray &out)
{
    if (size % kGroupChars != 0)
        return false;
    int padding = 0;
    while (padding < 2 && padding < size && text[size - 1 - padding] == kPadding)
        ++padding;
    out.resize(size / kGroupChars * kGroupBytes - padding);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    // Whole groups first, four characters to three bytes with one check of all four.
    const int wholeGroups = size / kGroupChars - (padding > 0 ? 1 : 0);
    for (int group = 0; group < wholeGroups; ++group, text += kGroupChars) {
        const quint32 bits = groupBits(text);
        if (bits & kBadCharacter)
            return false;
        *bytes++ = static_cast<unsigned char>(bits >> 16);
        *bytes++ = static_cast<unsigned char>(bits >> 8);
        *bytes++ = static_cast<unsigned char>(bits);
    }
    if (padding == 0)
        return true;
    // The padded group: two or three characters give one or two bytes.
    const int a = sextet(text[0]), b = sextet(text[1]), c = padding == 1 ? sextet(text[2]) : 0;
    if ((a | b | c) < 0)
        return false;
    const quint32 bits = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6;
    *bytes++ = static_cast<unsigned char>(bits >> 16);
    if (padding == 1)
        *bytes = static_cast<unsigned char>(bits >> 8);
    return true;
}

} // namespace

QByteArray Base64::encode(const QByteArray &data)
{
    const int length = (data.size() + kGroupBytes - 1) / kGroupBytes * kGroupChars;
    // EVP_EncodeBlock writes the standard alphabet with padding and no line breaks, plus a
    // terminating zero that QByteArray's own terminator slot takes.
    QByteArray text(length, Qt::Uninitialized);
    EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                    reinterpret_cast<const unsigned char *>(data.constData()), data.size());
    return text;
}

QByteArray Base64::decode(const char *text, int size)
{
    QByteArray bytes;
    if (decodeCanonical(text, size, bytes))
        return bytes;
    return QByteArray::fromBase64(QByteArray::fromRawData(text, size));
}

QByteArray Base64::decode(const QByteArray &text)
{
    return decode(text.constData(), text.size());
}

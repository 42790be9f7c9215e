#pragma once

#include <QByteArray>

// Standard Base64 (with "=" padding) for the stored formats' hot paths. Both directions give
// byte for byte what QByteArray::toBase64 and QByteArray::fromBase64 give, only faster on the
// canonical text every writer produces. Stateless; safe on any thread.
class Base64
{
public:
    static QByteArray encode(const QByteArray &data);
    // Lenient like QByteArray::fromBase64: characters outside the alphabet are skipped.
    static QByteArray decode(const char *text, int size);
    static QByteArray decode(const QByteArray &text);
};

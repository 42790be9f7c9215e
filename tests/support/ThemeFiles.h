#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>

// User theme files as a theme maker writes them, for tests of the theme handler and of the
// bodies that offer a received theme. Header only.
namespace ThemeFiles {

// The checksum a theme maker writes, computed here from its description: the SHA-1 of
// each counted value added byte by byte, the first one twice.
inline QByteArray checkSumOf(const QByteArray &coveredText)
{
    QByteArray sum;
    for (const QByteArray &line : coveredText.split('\n')) {
        const QList<QByteArray> parts = line.split('=');
        if (parts.size() != 2)
            continue;
        const QByteArray digest = QCryptographicHash::hash(parts.at(1), QCryptographicHash::Sha1);
        if (sum.isEmpty())
            sum = digest;
        for (int i = 0; i < digest.size(); ++i)
            sum[i] = char(quint8(sum[i]) + quint8(digest[i]));
    }
    return sum.toHex();
}

inline QByteArray userThemeFile(const QByteArray &variables, const QByteArray &version = "0.16.0")
{
    return "version=" + version + "\ncheckSum=" + checkSumOf(variables) + "\n" + variables;
}

} // namespace ThemeFiles

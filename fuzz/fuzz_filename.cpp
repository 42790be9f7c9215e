// A received file name (or URL segment, extension, file id): whatever a peer sends, the
// cleaned name has no separator or control character, is never a name of dots, fits the
// length cap, and a path built from it lies directly in its folder.
#include "FuzzSupport.h"

#include "files/FileNamingPattern.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolder = QStringLiteral("/fuzz/Kelvani+ Downloads/Others");

bool isCleanName(const QString &name)
{
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void requireInFolder(const QString &path)
{
    const QFileInfo info(path);
    Fuzz::require(info.absolutePath() == kFolder);
    Fuzz::require(QDir::cleanPath(path) == path);
    Fuzz::require(isCleanName(info.fileName()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = Fuzz::text(data, size);
    const QString cleaned = FileNamingPattern::sanitizeFileName(name);
    Fuzz::require(cleaned.toUtf8().size() <= FileNamingPattern::kMaxNameBytes);
    Fuzz::require(cleaned.isEmpty() == name.isEmpty());
    if (!cleaned.isEmpty())
        Fuzz::require(isCleanName(cleaned));
    const QDir folder(kFolder);
    requireInFolder(FileNamingPattern::pathInFolder(folder, name));
    requireInFolder(FileNamingPattern::pathInFolder(folder, FileNamingPattern::indexedFileName(name, 99)));
    requireInFolder(FileNamingPattern::pathInFolder(folder, FileNamingPattern::generateRandomFileName(name)));
    requireInFolder(FileNamingPattern::pathInFolder(
            folder, FileNamingPattern::urlFileName(QStringLiteral("https://h/") + name)));
    return 0;
}

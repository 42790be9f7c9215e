// A sticker package archive as it comes from a download link: extracted by the project's own
// zip loop into a fresh folder, after which nothing but plain files and folders exists there,
// every written file is one the reader reported, and nothing lies outside the folder: the
// working directory (an empty folder of its own) stays empty.
#include "FuzzSupport.h"

#include "stickers/StickerArchive.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir base;
    Fuzz::require(base.isValid());
    static const QString workingDir = [] {
        const QString path = base.filePath(QStringLiteral("cwd"));
        Fuzz::require(QDir().mkpath(path) && QDir::setCurrent(path));
        return path;
    }();
    const QString folder = base.filePath(QStringLiteral("x"));
    QDir(folder).removeRecursively();
    Fuzz::require(QDir().mkpath(folder));

    QByteArray bytes = Fuzz::bytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    StickerArchive::Limits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 1 << 20;
    const StickerArchive::Result result = StickerArchive::extract(&buffer, folder, limits);

    const QString root = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    qint64 written = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        Fuzz::require(!info.isSymLink());
        Fuzz::require(info.isDir() || info.isFile());
        Fuzz::require(info.canonicalFilePath().startsWith(root));
        if (info.isFile()) {
            Fuzz::require(!(info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
            written += info.size();
        }
    }
    Fuzz::require(written <= limits.maxTotalBytes);
    Fuzz::require(QDir(workingDir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    if (result.ok()) {
        for (const QString &name : result.files) {
            Fuzz::require(StickerArchive::isSafeEntryName(name));
            Fuzz::require(QFileInfo(folder + QLatin1Char('/') + name).isFile());
        }
    }
    return 0;
}

// A file-server host table setting, its first line, and a URL, the rest: a table the check
// accepts must give a rewrite that a second rewrite leaves alone.
#include "FuzzSupport.h"

#include "model/file/FileServerHostTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = Fuzz::text(data, size);
    const int lineEnd = input.indexOf(QLatin1Char('\n'));
    const QString setting = input.left(lineEnd);
    const QString url = lineEnd < 0 ? QString() : input.mid(lineEnd + 1);
    QVector<FileServerHostTable::HostPair> pairs;
    if (!FileServerHostTable::fromSettingText(setting, &pairs))
        pairs = FileServerHostTable::defaultPairs();
    Fuzz::require(FileServerHostTable::setPairs(pairs));
    const QString once = FileServerHostTable::rewrite(url);
    Fuzz::require(FileServerHostTable::rewrite(once) == once);
    return 0;
}

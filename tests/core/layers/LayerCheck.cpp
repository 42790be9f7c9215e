#include "LayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The layers, bottom to top. A file may include files of its own group and of any group
// of a lower rank; groups of one rank (the web API, messaging and file transfer) are
// siblings and do not include each other.
struct Layer {
    const char *folder; // relative to the source root
    const char *group;
    int rank;
};

const Layer kLayers[] = {
    {"core/runtime", "runtime and platform", 0},
    {"core/platform", "runtime and platform", 0},
    {"core/model", "model", 1},
    {"core/network", "network", 2},
    {"core/webapi", "web API", 3},
    {"core/xmpp", "messaging", 3},
    {"core/files", "files", 3},
    // The sticker server's client signs its requests and reads result codes as the web API does.
    {"core/stickers", "sticker server client", 4},
    {"core/managers", "managers and stores", 5},
    {"core/stores", "managers and stores", 5},
    {"core/conversationstore", "managers and stores", 5},
    // The core object that builds the managers and the web API and runs them.
    {"core/startup", "core start-up", 6},
    // The interface, bottom to top. The kit (widgets, theme, language, the popup layer) and
    // the text machinery (emoji, entities) draw with each other: one group.
    {"ui/kit", "interface kit and text", 7},
    {"ui/text", "interface kit and text", 7},
    {"ui/media", "media", 8},
    {"ui/bubbles", "message bubbles", 9},
    {"ui/composer", "composer", 10},
    {"ui/chat", "chat window", 11},
    {"ui/profiles", "profiles", 12},
    {"ui/contacts", "contacts", 13},
    {"ui/market", "market", 13},
    {"ui/stickershop", "sticker shop", 13},
    {"ui/updater", "updater", 13},
    {"ui/appearance", "settings", 13},
    {"ui/signin", "sign-in", 14},
    {"ui/conversations", "conversation list", 15},
    {"ui/shell", "shell", 16},
    {"ui/app", "application", 17},
    // Widgets no screen creates: above everything, so no screen can come to include them.
    {"ui/unused", "widgets on no screen", 18},
};

// The folders a quoted include is looked up in after the including file's own folder,
// in the order the build's include paths give.
const char *const kIncludeRoots[] = {"core", "ui"};

const QStringList kSourceSuffixes = {QStringLiteral("h"), QStringLiteral("cpp")};

const Layer *layerOf(const QString &relativePath)
{
    for (const Layer &layer : kLayers) {
        const QString folder = QLatin1String(layer.folder);
        if (relativePath.startsWith(folder + QLatin1Char('/')))
            return &layer;
    }
    return nullptr;
}

// The included file relative to the root, or empty when it is not in the tree
// (generated files such as "*.moc").
QString resolve(const QDir &root, const QString &includer, const QString &target)
{
    QStringList candidates {QFileInfo(includer).path() + QLatin1Char('/') + target};
    for (const char *includeRoot : kIncludeRoots)
        candidates.append(QLatin1String(includeRoot) + QLatin1Char('/') + target);
    for (const QString &candidate : candidates) {
        const QString clean = QDir::cleanPath(candidate);
        if (QFileInfo(root.filePath(clean)).isFile())
            return clean;
    }
    return {};
}

QString checkLine(const QDir &root, const QString &file, const Layer &from, const QString &target)
{
    const QString resolved = resolve(root, file, target);
    if (resolved.isEmpty())
        return {};
    const Layer *to = layerOf(resolved);
    if (!to)
        return QStringLiteral("includes %1, which lies in no layer").arg(resolved);
    if (qstrcmp(to->group, from.group) == 0 || to->rank < from.rank)
        return {};
    const char *why = to->rank == from.rank ? "a sibling" : "a higher layer";
    return QStringLiteral("includes %1 (%2 may not include %3, %4)")
        .arg(resolved, QLatin1String(from.group), QLatin1String(to->group), QLatin1String(why));
}

} // namespace

QStringList LayerCheck::violations(const QString &rootPath)
{
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    const QDir root(rootPath);
    QStringList found;
    for (const char *top : kIncludeRoots) {
        QDirIterator files(root.filePath(QLatin1String(top)), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!kSourceSuffixes.contains(QFileInfo(path).suffix()))
                continue;
            const QString file = root.relativeFilePath(path);
            const Layer *from = layerOf(file);
            if (!from) {
                found.append(QStringLiteral("%1: lies in no layer").arg(file));
                continue;
            }
            QFile source(path);
            if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
                found.append(QStringLiteral("%1: cannot be read").arg(file));
                continue;
            }
            int lineNumber = 0;
            while (!source.atEnd()) {
                const QString line = QString::fromUtf8(source.readLine());
                ++lineNumber;
                const QRegularExpressionMatch match = includeLine.match(line);
                if (!match.hasMatch())
                    continue;
                const QString verdict = checkLine(root, file, *from, match.captured(1));
                if (!verdict.isEmpty())
                    found.append(QStringLiteral("%1:%2: %3").arg(file).arg(lineNumber).arg(verdict));
            }
        }
    }
    found.sort();
    return found;
}

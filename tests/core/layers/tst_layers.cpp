#include "LayerCheck.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The source tree checked: this checkout, or the one named by KELVANI_LAYERS_ROOT (to see
// what the check says about another revision).
QString sourceRoot()
{
    const QString chosen = qEnvironmentVariable("KELVANI_LAYERS_ROOT");
    if (!chosen.isEmpty())
        return chosen;
    return QDir::cleanPath(TestSupport::dataDir() + QStringLiteral("/../../.."));
}

bool writeFile(const QDir &root, const QString &path, const QByteArray &text)
{
    if (!root.mkpath(QFileInfo(path).path()))
        return false;
    QFile file(root.filePath(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class tst_Layers : public QObject
{
    Q_OBJECT

private slots:
    void sourceTreeIncludesPointDown();
    void directionTable_data();
    void directionTable();
};

// Every quoted include of the project's core and interface points to its own layer or a
// lower one, so no folder cycle can form as the upper layers fill; a failure names the
// file, the line and the two layers.
void tst_Layers::sourceTreeIncludesPointDown()
{
    const QString root = sourceRoot();
    QVERIFY2(QFileInfo(root + QStringLiteral("/core/runtime")).isDir(), qPrintable(root));
    const QStringList found = LayerCheck::violations(root);
    for (const QString &line : found)
        qWarning().noquote() << line;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 includes point up (listed above)").arg(found.size())));
}

void tst_Layers::directionTable_data()
{
    QTest::addColumn<QString>("includer");
    QTest::addColumn<QString>("includeLine");
    QTest::addColumn<QString>("included");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("model may include the runtime")
        << "core/model/message/Message.cpp" << "runtime/Globals.h" << "core/runtime/Globals.h" << true;
    QTest::newRow("runtime and platform are one layer")
        << "core/platform/Logger.cpp" << "runtime/Globals.h" << "core/runtime/Globals.h" << true;
    QTest::newRow("a sibling file by its bare name")
        << "core/model/file/A.cpp" << "B.h" << "core/model/file/B.h" << true;
    QTest::newRow("the web API may include the network")
        << "core/webapi/KelvaniWebApi.cpp" << "network/Pinger.h" << "core/network/Pinger.h" << true;
    QTest::newRow("the sticker client may include the web API")
        << "core/stickers/StickerApi.cpp" << "webapi/PacketGenerator.h"
        << "core/webapi/PacketGenerator.h" << true;
    QTest::newRow("managers may include the sticker client")
        << "core/managers/stickers/StickerManager.cpp" << "stickers/StickerApi.h"
        << "core/stickers/StickerApi.h" << true;
    QTest::newRow("managers may include messaging and files")
        << "core/managers/ChatManager.cpp" << "xmpp/Client.h" << "core/xmpp/Client.h" << true;
    QTest::newRow("the conversation store may include the managers' protocol")
        << "core/conversationstore/A.cpp" << "managers/CommandReceiver.h"
        << "core/managers/CommandReceiver.h" << true;
    QTest::newRow("the core start-up may include the managers")
        << "core/startup/Core.cpp" << "managers/Manager.h" << "core/managers/Manager.h" << true;
    QTest::newRow("the interface may include the core start-up")
        << "ui/shell/Shell.cpp" << "startup/Core.h" << "core/startup/Core.h" << true;
    QTest::newRow("the interface may include the managers")
        << "ui/shell/Shell.cpp" << "managers/ChatManager.h" << "core/managers/ChatManager.h" << true;
    QTest::newRow("generated files are not in the tree")
        << "core/model/A.cpp" << "A.moc" << "" << true;

    QTest::newRow("the runtime may not include the network")
        << "core/runtime/Globals.cpp" << "network/KelvaniNetworkHandler.h"
        << "core/network/KelvaniNetworkHandler.h" << false;
    QTest::newRow("model may not include the web API")
        << "core/model/message/Message.cpp" << "webapi/RandomString.h" << "core/webapi/RandomString.h" << false;
    QTest::newRow("model may not include messaging")
        << "core/model/conversation/Conversation.cpp" << "xmpp/StanzaTextReader.h"
        << "core/xmpp/StanzaTextReader.h" << false;
    QTest::newRow("model may not include managers")
        << "core/model/conversation/Conversation.h" << "managers/Command.h" << "core/managers/Command.h" << false;
    QTest::newRow("the network may not include the web API")
        << "core/network/A.cpp" << "webapi/ApiKeys.h" << "core/webapi/ApiKeys.h" << false;
    QTest::newRow("the web API may not include files, its sibling")
        << "core/webapi/handlers/A.cpp" << "files/FileServerHostTable.h"
        << "core/files/FileServerHostTable.h" << false;
    QTest::newRow("messaging may not include the web API, its sibling")
        << "core/xmpp/A.cpp" << "webapi/ApiKeys.h" << "core/webapi/ApiKeys.h" << false;
    QTest::newRow("the web API may not include the sticker client")
        << "core/webapi/A.cpp" << "stickers/StickerApi.h" << "core/stickers/StickerApi.h" << false;
    QTest::newRow("files may not include the sticker client")
        << "core/files/A.cpp" << "stickers/StickerApi.h" << "core/stickers/StickerApi.h" << false;
    QTest::newRow("the sticker client may not include managers")
        << "core/stickers/StickerApi.cpp" << "managers/Manager.h" << "core/managers/Manager.h" << false;
    QTest::newRow("the web API may not include managers")
        << "core/webapi/A.cpp" << "managers/Command.h" << "core/managers/Command.h" << false;
    QTest::newRow("the web API may not include the conversation store")
        << "core/webapi/A.cpp" << "conversationstore/ConversationDataBase.h"
        << "core/conversationstore/ConversationDataBase.h" << false;
    QTest::newRow("managers may not include the core start-up")
        << "core/managers/Manager.cpp" << "startup/Core.h" << "core/startup/Core.h" << false;
    QTest::newRow("the core may not include the interface")
        << "core/managers/A.cpp" << "shell/Shell.h" << "ui/shell/Shell.h" << false;
    QTest::newRow("a folder outside the table is refused")
        << "core/model/A.cpp" << "misc/Helper.h" << "core/misc/Helper.h" << false;
}

// The table of directions itself, on a small tree: each row is one include line, and a
// refused one is reported with the including file and its line number.
void tst_Layers::directionTable()
{
    QFETCH(QString, includer);
    QFETCH(QString, includeLine);
    QFETCH(QString, included);
    QFETCH(bool, allowed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(writeFile(root, QStringLiteral("core/runtime/Base.h"), "#pragma once\n"));
    if (!included.isEmpty())
        QVERIFY(writeFile(root, included, "#pragma once\n"));
    QVERIFY(writeFile(root, includer,
                      "// first line\n#include \"" + includeLine.toUtf8() + "\"\n"));

    const QStringList found = LayerCheck::violations(dir.path());
    if (allowed) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    } else {
        const QString expected = includer + QStringLiteral(":2: includes ") + included;
        QVERIFY2(found.filter(expected).size() == 1, qPrintable(found.join(QLatin1Char('\n'))));
    }
}

QTEST_GUILESS_MAIN(tst_Layers)
#include "tst_layers.moc"

/*
 * Tests the include-direction check twice over: once on a real source tree, and once per table row
 * on tiny trees built for the purpose. The real-tree test expects LayerCheck::violations() to
 * return nothing. The table tests write one or two files into a temporary folder, run the same
 * function on it and compare what it reports with the row. Nothing is shared between tests or
 * rows, since each builds its own tree. The rows repeat in concrete paths what the layer table in
 * the checker states, so a change of a rank or group there may need rows changed here.
 */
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
    // An unset variable and one set to an empty string both fall through to the default checkout.
    if (!chosen.isEmpty())
        return chosen;
    // Three folders above the test data folder. cleanPath() folds the ".." parts textually, so the
    // paths built on the root and the failure texts stay short.
    return QDir::cleanPath(TestSupport::dataDir() + QStringLiteral("/../../.."));
}

// Creates the missing folders below `root`, then writes the file, replacing any earlier content.
// Returns false when a folder or the file cannot be created or write() takes fewer bytes than
// given, so callers wrap it in QVERIFY to stop before checking a half-built tree.
bool writeFile(const QDir &root, const QString &path, const QByteArray &text)
{
    if (!root.mkpath(QFileInfo(path).path()))
        return false;
    QFile file(root.filePath(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Qt Test pairs slots by name: a slot ending in `_data` fills a table, and its namesake then runs
// once per row. Renaming one of a pair without the other cuts the test off from its rows.
class tst_Layers : public QObject
{
    Q_OBJECT

private slots:
    void sourceTreeIncludesPointDown();
    void directionTable_data();
    void directionTable();
    void fileInNoLayer_data();
    void fileInNoLayer();
};

// Every quoted include of the project's core and interface points to its own layer or a
// lower one, so no folder cycle can form as the upper layers fill; a failure names the
// file, the line and the two layers.
void tst_Layers::sourceTreeIncludesPointDown()
{
    const QString root = sourceRoot();
    // A wrong root would otherwise pass unnoticed: the checker walks only `core` and `ui`, finds
    // no files where they are absent, and returns the same empty list as a tree in order.
    QVERIFY2(QFileInfo(root + QStringLiteral("/core/runtime")).isDir(), qPrintable(root));
    const QStringList found = LayerCheck::violations(root);
    // Printed before the assertion because a failing QVERIFY2 leaves the function at once, and its
    // message carries only the count.
    for (const QString &line : found)
        qWarning().noquote() << line;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 includes point up (listed above)").arg(found.size())));
}

// Each row describes a two-file tree. `includeLine` is only the text between the quotes,
// `included` is where that file is created below the root, and `allowed` is the expected verdict.
// The accepted directions come first, the refused ones after them.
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
    // Found in the including file's own folder, which is tried before `core` and `ui`.
    QTest::newRow("a sibling file by its bare name")
        << "core/model/file/A.cpp" << "B.h" << "core/model/file/B.h" << true;
    QTest::newRow("the web API may include the network")
        << "core/webapi/KelvaniWebApi.cpp" << "network/Pinger.h" << "core/network/Pinger.h" << true;
    QTest::newRow("the sticker client may include the web API")
        << "core/stickers/StickerApi.cpp" << "webapi/PacketGenerator.h"
        << "core/webapi/PacketGenerator.h" << true;
    // The including file's folder is tried first, as core/managers/stickers/stickers/StickerApi.h,
    // which does not exist; the `core` root then gives core/stickers/StickerApi.h. Rank 5
    // including rank 4 is accepted.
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
    // An empty `included` means no such file is written. The target then resolves to nothing, and
    // the checker passes over the include.
    QTest::newRow("generated files are not in the tree")
        << "core/model/A.cpp" << "A.moc" << "" << true;
    // This row and the next hold the two directions within one group, which are accepted because
    // the group names match, before ranks are compared.
    QTest::newRow("the kit may include the text machinery, its own group")
        << "ui/kit/FlatTextDocument.cpp" << "text/EmojiManager.h" << "ui/text/EmojiManager.h" << true;
    QTest::newRow("the text machinery may include the kit")
        << "ui/text/EmojiManager.cpp" << "kit/Fonts.h" << "ui/kit/Fonts.h" << true;
    QTest::newRow("bubbles may include media")
        << "ui/bubbles/Thumbnail.cpp" << "media/VideoProbe.h" << "ui/media/VideoProbe.h" << true;
    QTest::newRow("the composer may include bubbles")
        << "ui/composer/A.cpp" << "bubbles/MessageUtility.h" << "ui/bubbles/MessageUtility.h" << true;
    QTest::newRow("contacts may include profiles")
        << "ui/contacts/A.h" << "profiles/ContactProfile.h" << "ui/profiles/ContactProfile.h" << true;
    QTest::newRow("sign-in may include the settings")
        << "ui/signin/A.cpp" << "appearance/ConnectionTypeWidget.h"
        << "ui/appearance/ConnectionTypeWidget.h" << true;
    QTest::newRow("the shell may include the conversation list")
        << "ui/shell/A.cpp" << "conversations/SidePanel.h" << "ui/conversations/SidePanel.h" << true;
    QTest::newRow("the application may include the shell")
        << "ui/app/A.cpp" << "shell/KelvaniDesktop.h" << "ui/shell/KelvaniDesktop.h" << true;
    QTest::newRow("widgets on no screen may include the kit")
        << "ui/unused/A.cpp" << "kit/Fonts.h" << "ui/kit/Fonts.h" << true;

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
    // Both folders have rank 3 but different groups. Only a strictly lower rank is accepted across
    // groups, so equal ranks are refused.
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
    // This tree gives two reports: one for the include, and one for core/misc/Helper.h itself,
    // which lies in no layer either.
    QTest::newRow("a folder outside the table is refused")
        << "core/model/A.cpp" << "misc/Helper.h" << "core/misc/Helper.h" << false;
    QTest::newRow("the kit may not include the shell")
        << "ui/kit/A.cpp" << "shell/SideMenu.h" << "ui/shell/SideMenu.h" << false;
    QTest::newRow("the kit may not include the settings")
        << "ui/kit/ThemeHandler.cpp" << "appearance/BackgroundGallery.h"
        << "ui/appearance/BackgroundGallery.h" << false;
    QTest::newRow("media may not include bubbles")
        << "ui/media/A.cpp" << "bubbles/Thumbnail.h" << "ui/bubbles/Thumbnail.h" << false;
    QTest::newRow("bubbles may not include the composer")
        << "ui/bubbles/A.cpp" << "composer/CustomTextEdit.h" << "ui/composer/CustomTextEdit.h" << false;
    QTest::newRow("bubbles may not include the chat window")
        << "ui/bubbles/A.h" << "chat/ChatWindow.h" << "ui/chat/ChatWindow.h" << false;
    QTest::newRow("the chat window may not include the shell")
        << "ui/chat/ChatWindow.h" << "shell/ContentPanel.h" << "ui/shell/ContentPanel.h" << false;
    QTest::newRow("the settings may not include the updater, a sibling")
        << "ui/appearance/Setting.cpp" << "updater/AppController.h" << "ui/updater/AppController.h" << false;
    QTest::newRow("the settings may not include sign-in")
        << "ui/appearance/A.cpp" << "signin/Intro.h" << "ui/signin/Intro.h" << false;
    QTest::newRow("the updater may not include the application")
        << "ui/updater/A.cpp" << "app/DesktopStartup.h" << "ui/app/DesktopStartup.h" << false;
    QTest::newRow("the conversation list may not include the shell")
        << "ui/conversations/SidePanel.cpp" << "shell/MessengerMainWindow.h"
        << "ui/shell/MessengerMainWindow.h" << false;
    // The unused widgets have rank 18, above even the application at 17, so every other group is
    // refused here.
    QTest::newRow("the shell may not include widgets on no screen")
        << "ui/shell/MessengerMainWindow.cpp" << "unused/SPopup.h" << "ui/unused/SPopup.h" << false;
    QTest::newRow("an interface folder outside the table is refused")
        << "ui/kit/A.cpp" << "misc/Helper.h" << "ui/misc/Helper.h" << false;
}

// The table of directions itself, on a small tree: each row is one include line, and a
// refused one is reported with the including file and its line number.
void tst_Layers::directionTable()
{
    QFETCH(QString, includer);
    QFETCH(QString, includeLine);
    QFETCH(QString, included);
    QFETCH(bool, allowed);

    // A new folder for each row, deleted when the function returns, so files of one row cannot
    // answer an include of another.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(writeFile(root, QStringLiteral("core/runtime/Base.h"), "#pragma once\n"));
    // The target has to exist before the check runs: an include that resolves to no file is taken
    // for a generated one and never reported, so a refused row would fail.
    if (!included.isEmpty())
        QVERIFY(writeFile(root, included, "#pragma once\n"));
    QVERIFY(writeFile(root, includer,
                      "// first line\n#include \"" + includeLine.toUtf8() + "\"\n"));

    const QStringList found = LayerCheck::violations(dir.path());
    if (allowed) {
        // The whole list must be empty, which also requires both files to lie in a known layer.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    } else {
        const QString expected = includer + QStringLiteral(":2: includes ") + included;
        // Filtered rather than compared whole, because a target outside the table adds a report of
        // its own. The expected text stops before the reason, so the wording in brackets can
        // change without breaking rows.
        QVERIFY2(found.filter(expected).size() == 1, qPrintable(found.join(QLatin1Char('\n'))));
    }
}

void tst_Layers::fileInNoLayer_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("directly below the interface") << "ui/Loose.cpp";
    QTest::newRow("an interface folder outside the table") << "ui/misc/A.h";
    // The checker compares with the slash added, "ui/kit/", so "ui/kitchen/A.cpp" does not count
    // as part of the kit.
    QTest::newRow("a folder whose name begins as a layer's") << "ui/kitchen/A.cpp";
    QTest::newRow("a core folder outside the table") << "core/misc/A.cpp";
}

// A source file whose folder is in no layer is itself reported, so a new folder cannot
// escape the check by including nothing yet.
void tst_Layers::fileInNoLayer()
{
    QFETCH(QString, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(writeFile(root, QStringLiteral("core/runtime/Base.h"), "#pragma once\n"));
    // The include points to an existing file of the lowest layer, so the file's own place is the
    // only thing to report.
    QVERIFY(writeFile(root, file, "#include \"runtime/Base.h\"\n"));

    const QStringList found = LayerCheck::violations(dir.path());
    // Compared whole: exactly one line, without a line number, since the checker reports such a
    // file and moves on without opening it.
    QCOMPARE(found, QStringList{file + QStringLiteral(": lies in no layer")});
}

// The checks only read and write files, so an application object without a GUI is enough. The moc
// output is included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_Layers)
#include "tst_layers.moc"

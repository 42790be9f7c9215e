/*
 * Fills the test server's services with one demo world read from a resource data file and the
 * pictures beside it. serve() checks the data and every date before it touches a service, then
 * builds a Context that all helpers share: the services, the account names, the first day and the
 * caller's error string. The helpers translate the data file's entries into the records, messages
 * and conversation entries the services keep. Those that read pictures can fail: they write what
 * was missing to the shared error and return false, which ends the serving with the earlier
 * content still in place.
 */
#include "testserver/LocalStackDemo.h"

#include "testserver/BotTestService.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ChatBackgroundTestService.h"
#include "testserver/ContactsTestService.h"
#include "testserver/ConversationFeed.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/FileUploadTestService.h"
#include "testserver/GroupsTestService.h"
#include "testserver/LandingTestService.h"
#include "testserver/LocalStackFile.h"
#include "testserver/PostFeedbackTestService.h"
#include "testserver/StickerPackageArchive.h"
#include "testserver/StickerTestService.h"
#include "testserver/TestHttpServer.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

const QString LocalStackDemo::kFolder = QStringLiteral(":/localstack-demo/");

// The content is a resource of a static library: registered once it is first read.
static void registerDemoResources()
{
    static const bool registered = [] {
        // Q_INIT_RESOURCE must be expanded outside any namespace, which is why this function
        // stands before the unnamed one. The static initialiser runs it once, however often data()
        // and picture() call.
        Q_INIT_RESOURCE(localstack_demo);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

const QString kFilesPlaceholder = QStringLiteral("%FILES%");
const QByteArray kPicturesPath = "/demo/";
// The slow file: its declared length (2 GiB less one byte, the most a file message names)
// and the time between its bytes.
constexpr qint64 kSlowFileBytes = 2147483646;
constexpr int kSlowFileByteMs = 4000;
const QString kFirst = QStringLiteral("first");
const QString kSecond = QStringLiteral("second");
const QString kTitleSeparator = QStringLiteral(" · ");
const QString kDayKey = QStringLiteral("day");
const QString kAtKey = QStringLiteral("at");
const QString kAtFormat = QStringLiteral("HH:mm");
constexpr qint64 kMinuteMs = 60 * 1000;

// What a page or record of the demo is made of while it is served.
struct Context {
    // References, not copies: a Context is good only while the arguments of serve() live, so
    // nothing that runs later, such as a route or a callback, may capture it.
    const LocalStackDemo::Services &services;
    const LocalStackDemo::Accounts &accounts;
    // Where the stack's first day begins (ms since the epoch): the demo is dated before it.
    QDate firstDay;
    QString filesBase;
    QString *error;

    // "first" and "second" are the demo accounts; any other name stands for itself.
    QString account(const QString &name) const
    {
        return name == kFirst ? accounts.first : name == kSecond ? accounts.second : name;
    }
    // An entry's "day" (days before the first day) at its local time of day "at"; 0 when
    // either is missing or malformed.
    qint64 timeOf(const QJsonObject &entry) const
    {
        // toInt() gives 0 for a missing day or one that is no whole number, so the test below
        // catches these along with zero and negative days. With a first day of 10 May, day 2 at
        // "09:30" becomes 8 May, 09:30 local time.
        const int day = entry.value(kDayKey).toInt();
        const QTime at = QTime::fromString(entry.value(kAtKey).toString(), kAtFormat);
        if (day < 1 || !at.isValid())
            return 0;
        return QDateTime(firstDay.addDays(-day), at).toMSecsSinceEpoch();
    }
    qint64 firstDayStart() const { return QDateTime(firstDay, QTime(0, 0)).toMSecsSinceEpoch(); }
    QString fileUrl(const QString &picture) const { return filesBase + picture; }
    // Returns false in every case, so a helper can set the error and leave in one statement. It
    // can be const because only the pointer belongs to the Context, not the string it points to.
    bool fail(const QString &what) const
    {
        *error = what;
        return false;
    }
};

QString text(const QJsonObject &object, const char *key)
{
    // Gives an empty string for a missing key and also for a number, so ids read through here must
    // be strings in the data file. The market's page ids are numbers and are read with toInt()
    // instead.
    return object.value(QLatin1String(key)).toString();
}

// The first message or post of the data file without a day before the first day and a time
// of day ("where: text"); empty when every one has both.
QString undatedEntry(const QJsonObject &demo)
{
    // Each list goes with a label for the error text: "chat", "group" or the channel's id. The
    // test below is the same as in Context::timeOf(), so once this passes, none of these entries
    // gets the 0 that stands for a bad date. Keep the two tests alike.
    QList<QPair<QString, QJsonArray>> lists{{QStringLiteral("chat"), demo.value(QStringLiteral("chat")).toArray()},
                                            {QStringLiteral("group"),
                                             demo.value(QStringLiteral("group")).toObject().value(QStringLiteral("messages")).toArray()}};
    for (const QJsonValue &channel : demo.value(QStringLiteral("channels")).toArray())
        lists.append({text(channel.toObject(), "id"), channel.toObject().value(QStringLiteral("posts")).toArray()});
    for (const auto &list : qAsConst(lists)) {
        for (const QJsonValue &value : list.second) {
            const QJsonObject entry = value.toObject();
            // The result is never empty for a bad entry, even one without text such as a poll,
            // because the label's ": " is always part of it. serve() relies on that, as it takes
            // an empty result for success.
            if (entry.value(kDayKey).toInt() < 1 || !QTime::fromString(entry.value(kAtKey).toString(), kAtFormat).isValid())
                return list.first + QStringLiteral(": ") + text(entry, "text");
        }
    }
    return QString();
}

QJsonObject textMessage(const QString &majorType, qint64 time, const QString &userId)
{
    // The time goes in as a JSON number; a double holds whole milliseconds exactly up to 2^53, far
    // beyond any present date. textKeys() gives the same time as a string, for the stanza of a
    // conversation entry.
    return QJsonObject{{QStringLiteral("MAJOR_TYPE"), majorType},
                       {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                       {QStringLiteral("SEND_TIME_IN_GMT"), double(time)},
                       {QStringLiteral("USER_ID"), userId}};
}

QList<QPair<QString, QString>> textKeys(const QString &majorType, qint64 time)
{
    return {{QStringLiteral("MAJOR_TYPE"), majorType},
            {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
            {QStringLiteral("SEND_TIME_IN_GMT"), QString::number(time)}};
}

// The one-to-one history of the two accounts, and the chat in each one's list.
void serveChat(const Context &c, const QJsonArray &messages)
{
    QString lastId;
    QString lastText;
    QString lastSender;
    qint64 lastTime = 0;
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonObject entry = messages.at(i).toObject();
        const QString sender = c.account(text(entry, "from"));
        // The chat has two sides only: whatever the first account did not send is addressed to it.
        const QString recipient = sender == c.accounts.first ? c.accounts.second : c.accounts.first;
        const qint64 time = c.timeOf(entry);
        // Ids count from 1 and are padded to two digits: the first message is "demo-chat-01", the
        // twelfth "demo-chat-12". They depend on the position in the data file, so inserting a
        // message renumbers those after it.
        const QString id = QStringLiteral("demo-chat-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        c.services.archive->addChatItem(sender, recipient,
                                        ChatArchiveTestService::item(sender + QLatin1Char('@') + c.accounts.chatHost, id,
                                                                     text(entry, "text"),
                                                                     textMessage(QStringLiteral("SIMPLE_CHAT"), time, sender)));
        // The values of the final pass are what both conversation lists show, so the data file has
        // to hold the messages oldest first; nothing here sorts them by time.
        lastId = id;
        lastText = text(entry, "text");
        lastSender = sender;
        lastTime = time;
    }
    for (const QString &owner : {c.accounts.first, c.accounts.second}) {
        const QString partner = owner == c.accounts.first ? c.accounts.second : c.accounts.first;
        // Both lists get the last message in its true direction. If the second account sent it,
        // the first one's entry is addressed to its owner and the second one's to the partner,
        // which is the first account both times.
        const QString last = ConversationListTestService::stanzaText(
                QStringLiteral("chat"), lastSender + QLatin1Char('@') + c.accounts.chatHost,
                (lastSender == owner ? partner : owner) + QLatin1Char('@') + c.accounts.chatHost, lastId, lastText,
                textKeys(QStringLiteral("SIMPLE_CHAT"), lastTime));
        c.services.conversations->putConversation(
                ConversationFeed::entry(partner + QLatin1Char('@') + c.accounts.chatHost, QStringLiteral("USER"), lastId,
                                        lastTime, last),
                owner);
    }
}

// The group as its creator made it, its history, and the group in each member's list.
void serveGroup(const Context &c, const QJsonObject &group)
{
    const QString id = text(group, "id");
    QJsonArray members;
    QStringList memberNames;
    // These names also decide who gets the group in a conversation list further down. The creator
    // is not added by itself, so it has to be among the members in the data file to see the group
    // there.
    for (const QJsonValue &value : group.value(QStringLiteral("members")).toArray()) {
        const QString name = c.account(text(value.toObject(), "account"));
        members.append(QJsonObject{{QStringLiteral("Username"), name}, {QStringLiteral("Role"), text(value.toObject(), "role")}});
        memberNames << name;
    }
    c.services.groups->addGroup(QJsonObject{
            {QStringLiteral("GroupJID"), id},
            {QStringLiteral("GroupName"), text(group, "name")},
            {QStringLiteral("Description"), text(group, "description")},
            {QStringLiteral("GroupAvatarURL"), c.fileUrl(text(group, "avatar"))},
            {QStringLiteral("GroupAvatarThumbnailURL"), c.fileUrl(text(group, "avatar"))},
            {QStringLiteral("Members"), members},
            {QStringLiteral("Username"), c.account(text(group, "creator"))},
    });
    const QJsonArray messages = group.value(QStringLiteral("messages")).toArray();
    QString last;
    QString lastId;
    qint64 lastTime = 0;
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonObject entry = messages.at(i).toObject();
        const QString sender = c.account(text(entry, "from"));
        // lastTime, lastId and last are overwritten on each pass and keep the final message's
        // values for the members' lists, so the messages must stand oldest first here too.
        lastTime = c.timeOf(entry);
        lastId = QStringLiteral("demo-group-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QString senderAddress = sender + QLatin1Char('@') + c.accounts.chatHost;
        c.services.archive->addGroupItem(id, ChatArchiveTestService::item(senderAddress, lastId, text(entry, "text"),
                                                                          textMessage(QStringLiteral("GROUP_CHAT"), lastTime, sender)));
        // A room message comes from the room, the member's address as the nickname.
        last = ConversationListTestService::stanzaText(
                QStringLiteral("groupchat"), id + QLatin1Char('@') + c.accounts.groupHost + QLatin1Char('/') + senderAddress,
                QString(), lastId, text(entry, "text"), textKeys(QStringLiteral("GROUP_CHAT"), lastTime));
    }
    // Every member gets the same entry, under the bare group id; the entries of one-to-one chats
    // are named by the partner's full address instead.
    for (const QString &member : qAsConst(memberNames))
        c.services.conversations->putConversation(
                ConversationFeed::entry(id, QStringLiteral("GROUP"), lastId, lastTime, last), member);
}

QJsonObject pollPost(const Context &c, const QJsonObject &poll)
{
    QJsonArray options;
    QStringList optionTexts;
    for (const QJsonValue &option : poll.value(QStringLiteral("options")).toArray()) {
        optionTexts << option.toString();
        // size() is read before the append takes effect, so the options get the ids "1", "2" and
        // so on, in the order in which optionTexts passes them to the feedback service.
        options.append(QJsonObject{{QStringLiteral("OptionID"), QString::number(options.size() + 1)},
                                   {QStringLiteral("Text"), option.toString()},
                                   {QStringLiteral("DisplayCommentBox"), false}});
    }
    // Building the post also registers the poll with the feedback service under the same id as the
    // PollID below; the two must stay equal for the post and the service to speak of one poll.
    c.services.feedback->addPoll(text(poll, "id"), text(poll, "question"), optionTexts);
    const QJsonObject data{{QStringLiteral("PollID"), text(poll, "id")},
                           {QStringLiteral("Question"), text(poll, "question")},
                           {QStringLiteral("Enable"), 1},
                           {QStringLiteral("Type"), QStringLiteral("radio")},
                           {QStringLiteral("HaveCommentBox"), 0},
                           {QStringLiteral("CommentBoxCharsLimit"), 0},
                           {QStringLiteral("HavePayment"), 0},
                           {QStringLiteral("Options"), options}};
    // POLL_DATA holds the poll as a JSON text inside a string, not as a nested object, so a reader
    // has to parse it a second time.
    return QJsonObject{{QStringLiteral("MINOR_TYPE"), QStringLiteral("POLL")},
                       {QStringLiteral("MESSAGE_BODY"), text(poll, "question")},
                       {QStringLiteral("POLL_DATA"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
}

// A photo post: the picture and its thumbnail kept by the file server as an upload would
// leave them.
bool picturePost(const Context &c, const QJsonObject &post, QJsonObject *out)
{
    // Both pictures are read before anything is stored, so a missing one leaves no file behind and
    // `out` untouched. The width and height further down come from the data file, not from the
    // picture, and are 0 when it does not give them.
    const QByteArray picture = LocalStackDemo::picture(text(post, "picture"));
    const QByteArray thumbnail = LocalStackDemo::picture(text(post, "thumbnail"));
    if (picture.isEmpty() || thumbnail.isEmpty())
        return c.fail(text(post, "picture"));
    const FileUploadTestService::StoredFile stored =
            c.services.files->addStoredFile(picture, text(post, "picture"), thumbnail);
    *out = QJsonObject{{QStringLiteral("MINOR_TYPE"), QStringLiteral("FILE")},
                       {QStringLiteral("FILE_TYPE"), QStringLiteral("FILE_TYPE_IMAGE")},
                       {QStringLiteral("FILE_ID"), stored.fileId},
                       {QStringLiteral("FILE_NAME"), stored.fileName},
                       {QStringLiteral("FILE_SIZE"), QString::number(stored.size)},
                       {QStringLiteral("FILE_URL"), stored.fileUrl},
                       {QStringLiteral("FILE_THUMBNAIL_URL"), stored.thumbnailUrl},
                       {QStringLiteral("FILE_IMAGE_WIDTH"), QString::number(post.value(QStringLiteral("width")).toInt())},
                       {QStringLiteral("FILE_IMAGE_HEIGHT"), QString::number(post.value(QStringLiteral("height")).toInt())},
                       {QStringLiteral("MESSAGE_BODY"), text(post, "text")}};
    return true;
}

// A channel with its followers and posts, in the lists of the demo accounts that follow it.
bool serveChannel(const Context &c, const QJsonObject &channel)
{
    const QString id = text(channel, "id");
    const QString owner = c.account(text(channel, "owner"));
    QJsonObject record = ChannelTestService::channelRecord(id, text(channel, "name"), QString());
    // The finished record is one for all accounts. Who has which role goes in through `followers`,
    // and roleIn() answers from there once the channel is added.
    record.remove(QStringLiteral("MyRole"));
    record.remove(QStringLiteral("Followed"));
    record.insert(QStringLiteral("Description"), text(channel, "description"));
    record.insert(QStringLiteral("Link"), id);
    record.insert(QStringLiteral("AvatarURL"), c.fileUrl(text(channel, "avatar")));
    record.insert(QStringLiteral("AvatarThumbnailURL"), c.fileUrl(text(channel, "avatar")));
    record.insert(QStringLiteral("OwnerUsername"), owner);
    record.insert(QStringLiteral("CategoryId"), text(channel, "category"));
    QList<QPair<QString, QString>> followers;
    for (const QJsonValue &value : channel.value(QStringLiteral("followers")).toArray())
        followers.append({c.account(text(value.toObject(), "account")), text(value.toObject(), "role")});

    const QJsonArray source = channel.value(QStringLiteral("posts")).toArray();
    QList<QJsonObject> posts;
    for (int i = 0; i < source.size(); ++i) {
        const QJsonObject entry = source.at(i).toObject();
        // The chain below leans on `post` being empty at the start. picturePost() runs inside the
        // second condition; when it succeeds, that condition is false and control goes on to the
        // last branch, where only the isEmpty() test keeps the photo from being replaced by a text
        // post. An entry with both a poll and a picture becomes a poll.
        QJsonObject post;
        if (entry.contains(QStringLiteral("poll")))
            post = pollPost(c, entry.value(QStringLiteral("poll")).toObject());
        else if (entry.contains(QStringLiteral("picture")) && !picturePost(c, entry, &post))
            return false;
        else if (post.isEmpty())
            post = QJsonObject{{QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                               {QStringLiteral("MESSAGE_BODY"), text(entry, "text")}};
        post.insert(QStringLiteral("MAJOR_TYPE"), QStringLiteral("CHANNEL_CHAT"));
        post.insert(QStringLiteral("CHANNEL_ID"), id);
        // The number follows the place in the data file, while the list is turned round below: of
        // three posts in a channel "news", "news-03" ends up first and "news-01" last.
        post.insert(QStringLiteral("MESSAGE_ID"), QStringLiteral("%1-%2").arg(id).arg(i + 1, 2, 10, QLatin1Char('0')));
        post.insert(QStringLiteral("SEND_TIME_IN_GMT"), double(c.timeOf(entry)));
        post.insert(QStringLiteral("USER_ID"), owner);
        // Newest first, as the archive pages them.
        posts.prepend(post);
    }
    // The channel has to be added before the loop below, which asks the service for each account's
    // role. An account without a role gets no conversation entry, and posts.value(0) is the newest
    // post, or an empty object for a channel without posts.
    c.services.channels->addChannel(record, followers, posts);
    for (const QString &account : {c.accounts.first, c.accounts.second}) {
        if (!c.services.channels->roleIn(id, account).isEmpty())
            c.services.conversations->putConversation(
                    ConversationFeed::channelEntry(id, posts.value(0), c.accounts.chatHost), account);
    }
    return true;
}

// A bot's record; a bot the first account has met (the data file's "met") is in its
// conversation list, its chat starting with the start text.
void serveBot(const Context &c, const QJsonObject &bot)
{
    const QString id = text(bot, "id");
    c.services.bots->addBot(QJsonObject{{QStringLiteral("ID"), id},
                                        {QStringLiteral("Name"), text(bot, "name")},
                                        {QStringLiteral("StartText"), text(bot, "startText")},
                                        {QStringLiteral("Description"), text(bot, "description")},
                                        {QStringLiteral("AvatarURL"), c.fileUrl(text(bot, "avatar"))},
                                        {QStringLiteral("AvatarThumbnailURL"), c.fileUrl(text(bot, "avatar"))},
                                        {QStringLiteral("Link"), id},
                                        {QStringLiteral("Official"), QStringLiteral("0")}});
    if (!bot.value(QStringLiteral("met")).toBool())
        return;
    // The entry is dated one minute before the first day begins, normally 23:59 of the day before.
    // It names no last message: the message id is empty and no stanza is given.
    c.services.conversations->putConversation(
            ConversationFeed::entry(id + QLatin1Char('@') + c.accounts.botHost, QStringLiteral("BOT"), QString(),
                                    c.firstDayStart() - kMinuteMs),
            c.accounts.first);
}

bool serveStickers(const Context &c, const QJsonObject &stickers)
{
    QList<StickerTestService::Package> packages;
    for (const QJsonValue &value : stickers.value(QStringLiteral("packages")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString prefix = text(entry, "prefix");
        QList<StickerPackageArchive::Sticker> images;
        // With the prefix "cat" and a count of 2 this reads cat_1.png, cat_1_t.png, cat_2.png and
        // cat_2_t.png. The count must be at least 1, since the package's thumbnail is taken from
        // the first sticker below.
        for (int n = 1; n <= entry.value(QStringLiteral("count")).toInt(); ++n) {
            const StickerPackageArchive::Sticker sticker{LocalStackDemo::picture(QStringLiteral("%1_%2.png").arg(prefix).arg(n)),
                                                         LocalStackDemo::picture(QStringLiteral("%1_%2_t.png").arg(prefix).arg(n))};
            if (sticker.picture.isEmpty() || sticker.thumbnail.isEmpty())
                return c.fail(QStringLiteral("%1_%2").arg(prefix).arg(n));
            images.append(sticker);
        }
        const QString title = text(entry, "title");
        const QString description = text(entry, "description");
        // Titles and descriptions hold two texts around the separator: "Cats · Chats" gives "Cats"
        // and "Chats". Without a separator the second text is empty, and anything after a second
        // separator stays in the second text. The package itself keeps the strings undivided.
        StickerPackageArchive::Description about{text(entry, "id"),
                                                 title.section(kTitleSeparator, 0, 0),
                                                 title.section(kTitleSeparator, 1),
                                                 text(entry, "designer"),
                                                 description.section(kTitleSeparator, 0, 0),
                                                 description.section(kTitleSeparator, 1)};
        StickerTestService::Package package;
        package.id = about.id;
        package.title = title;
        package.category = text(entry, "category");
        package.designer = about.designer;
        package.description = description;
        package.thumbnail = images.constFirst().thumbnail;
        package.sheet = LocalStackDemo::picture(prefix + QStringLiteral("_sheet.png"));
        package.archive = StickerPackageArchive::make(about, images);
        for (const StickerPackageArchive::Sticker &sticker : qAsConst(images))
            package.stickers.append(sticker.picture);
        if (package.sheet.isEmpty() || package.archive.isEmpty())
            return c.fail(prefix + QStringLiteral(" sheet or archive"));
        packages.append(package);
    }
    const QByteArray banner = LocalStackDemo::picture(text(stickers, "banner"));
    if (banner.isEmpty())
        return c.fail(text(stickers, "banner"));
    // The catalogue is set in one call after every package and the banner have been read, so a
    // failure above leaves the sticker service as it was.
    c.services.stickers->setCatalogue(packages, banner);
    return true;
}

// The market's pages name their pictures under the files' base.
QJsonObject withPictures(const Context &c, const QJsonObject &page)
{
    // Replacing in the serialised text reaches the placeholder at any depth of the page without
    // walking through it. This works because neither the placeholder nor a URL holds characters
    // that JSON would escape. The base ends in a slash, so "%FILES%a.png" turns into the base
    // followed by "a.png".
    QByteArray json = QJsonDocument(page).toJson(QJsonDocument::Compact);
    json.replace(kFilesPlaceholder.toUtf8(), c.filesBase.toUtf8());
    return QJsonDocument::fromJson(json).object();
}

void serveMarket(const Context &c, const QJsonObject &market)
{
    // The channel market's landing, and the sticker store's, which the side menu opens.
    for (const char *key : {"landing", "stickerLanding"}) {
        // The id is a number in the page but text in the route: a LandingPageId of 7 is served
        // under "7". A page without one would be served under "0".
        const QJsonObject landing = market.value(QLatin1String(key)).toObject();
        c.services.landing->setLanding(QString::number(landing.value(QStringLiteral("LandingPageId")).toInt()),
                                       withPictures(c, landing));
    }
    for (const QJsonValue &category : market.value(QStringLiteral("categories")).toArray()) {
        const QJsonObject page = category.toObject();
        c.services.landing->setCategory(QString::number(page.value(QStringLiteral("CategoryId")).toInt()),
                                        withPictures(c, page));
    }
}

bool serveBackgrounds(const Context &c, int count)
{
    QList<QPair<QByteArray, QByteArray>> pictures;
    for (int n = 1; n <= count; ++n) {
        // Pictures are numbered from 1, each with a thumbnail whose name ends in "_t". Pairs are
        // stored thumbnail first; both halves have the same type, so the compiler would not notice
        // them swapped.
        const QByteArray thumbnail = LocalStackDemo::picture(QStringLiteral("background_%1_t.jpg").arg(n));
        const QByteArray picture = LocalStackDemo::picture(QStringLiteral("background_%1.jpg").arg(n));
        if (thumbnail.isEmpty() || picture.isEmpty())
            return c.fail(QStringLiteral("background_%1").arg(n));
        pictures.append({thumbnail, picture});
    }
    c.services.backgrounds->serveAnyAddress(pictures);
    return true;
}

// "Lookup" of what no channel answers: a sticker package or a bot by its id.
void serveLookups(const Context &c)
{
    // The callback outlives this call, so it captures the two service pointers by value and not
    // the Context. It asks the services at each lookup, which lets serve() set the sticker
    // catalogue after this. Both services must live as long as lookups can come in.
    const StickerTestService *stickers = c.services.stickers;
    const BotTestService *bots = c.services.bots;
    c.services.channels->setLookupFallback([stickers, bots](const QString &key) {
        const QJsonObject package = stickers->catalogueEntry(key);
        const QJsonObject bot = bots->record(key);
        if (package.isEmpty() && bot.isEmpty())
            return QJsonObject();
        // A package wins over a bot with the same id, since the type and the metadata both go by
        // whether a package was found.
        return QJsonObject{{QStringLiteral("Type"), package.isEmpty() ? QStringLiteral("BOT_DATA") : QStringLiteral("STICKER_PACKAGE_DATA")},
                           {QStringLiteral("Key"), key},
                           {QStringLiteral("MetaData"), package.isEmpty() ? bot : package}};
    });
}

} // namespace

QJsonObject LocalStackDemo::data()
{
    registerDemoResources();
    QFile file(kFolder + QStringLiteral("demo.json"));
    // A missing file, broken JSON and a top level that is no object all give the same empty
    // object, which serve() reports under the file's name.
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

QByteArray LocalStackDemo::picture(const QString &name)
{
    registerDemoResources();
    QFile file(kFolder + name);
    // The name is tested first because an empty one would leave the path of the folder itself.
    // Every failure gives an empty array, so callers test isEmpty() and an empty picture file
    // counts as missing too.
    return !name.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool LocalStackDemo::serve(const Services &services, const Accounts &accounts, const QDate &firstDay, QString *error)
{
    // All checks down to the Context come before the first change to a service, so a bad data file
    // or date leaves the server as it was.
    const QJsonObject demo = data();
    if (demo.isEmpty()) {
        *error = kFolder + QStringLiteral("demo.json");
        return false;
    }
    if (!firstDay.isValid()) {
        *error = QStringLiteral("the stack's first day");
        return false;
    }
    if (const QString undated = undatedEntry(demo); !undated.isEmpty()) {
        *error = QStringLiteral("the day and time of ") + undated;
        return false;
    }
    // The picture path starts with a slash for the routes; mid(1) drops it here because the base
    // URL brings its own at the end.
    const Context c{services, accounts, firstDay, services.web->baseUrl() + QString::fromLatin1(kPicturesPath.mid(1)), error};
    // Only pictures in this list can be fetched below the files' base. fileUrl() does not check
    // its name, so every avatar and market picture has to be listed here; sticker images, photo
    // posts and backgrounds are read by their helpers and handed to other services.
    for (const QJsonValue &name : demo.value(QStringLiteral("pictures")).toArray()) {
        const QByteArray content = picture(name.toString());
        if (content.isEmpty())
            return c.fail(name.toString());
        services.web->setRoute(kPicturesPath + name.toString().toUtf8(), ScriptedReply::file(content, name.toString().toUtf8()));
    }
    // The demo's other users, who have no number to be found by.
    for (const QJsonValue &user : demo.value(QStringLiteral("users")).toArray())
        services.contacts->addUser(text(user.toObject(), "id"), QString(), text(user.toObject(), "nickname"));
    // A byte every 4 s keeps a download's inactivity timer alive: only its rate gives it up.
    services.web->setRoute('/' + LocalStackFile::kSlowFilePath.toUtf8(), ScriptedReply::stream(kSlowFileBytes, kSlowFileByteMs));
    serveChat(c, demo.value(QStringLiteral("chat")).toArray());
    serveGroup(c, demo.value(QStringLiteral("group")).toObject());
    for (const QJsonValue &channel : demo.value(QStringLiteral("channels")).toArray()) {
        if (!serveChannel(c, channel.toObject()))
            return false;
    }
    for (const QJsonValue &bot : demo.value(QStringLiteral("bots")).toArray())
        serveBot(c, bot.toObject());
    serveMarket(c, demo.value(QStringLiteral("market")).toObject());
    serveLookups(c);
    // The backgrounds are reached only when the stickers succeeded, so the error names the first
    // thing that was missing.
    return serveStickers(c, demo.value(QStringLiteral("stickers")).toObject())
           && serveBackgrounds(c, demo.value(QStringLiteral("backgrounds")).toInt());
}

QStringList LocalStackDemo::conversationLines()
{
    // Reads the data file anew, so the lines can be had without calling serve() and need no
    // services.
    const QJsonObject demo = data();
    QStringList lines;
    const QJsonObject group = demo.value(QStringLiteral("group")).toObject();
    lines << QStringLiteral("the group \"%1\" (both accounts)").arg(text(group, "name"));
    for (const QJsonValue &value : demo.value(QStringLiteral("channels")).toArray()) {
        const QJsonObject channel = value.toObject();
        // Passing both texts to one arg() call fills the places in a single pass, so a "%2" inside
        // a channel's name stays as it is; two chained calls would replace it with the id.
        lines << QStringLiteral("the channel \"%1\" (@%2)").arg(text(channel, "name"), text(channel, "id"));
    }
    for (const QJsonValue &value : demo.value(QStringLiteral("bots")).toArray()) {
        const QJsonObject bot = value.toObject();
        lines << QStringLiteral("the bot \"%1\" (@%2)").arg(text(bot, "name"), text(bot, "id"));
    }
    return lines;
}

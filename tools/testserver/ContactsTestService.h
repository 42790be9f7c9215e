#pragma once

#include "testserver/TestHttpTypes.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class TestHttpServer;
class WebApiTestService;

// The address book and the profiles as the test server plays them: a directory of the
// service's users (member id, phone number, nickname), the signed-in user's address book
// as the server keeps it ("Sync Changes" change it, "Sync Get" reads it, an entry is
// registered when a user has its number) and "membersinfo/", which answers the profiles
// of the ids in "ContactList" (the signed-in user's own without one). Requests must be
// signed for the web-API service's user. "setprofile/" keeps the signed-in user's nickname,
// motto, picture and id as sent; a user who set none has no motto. Installs its routes on
// the server given; owned by the test.
class ContactsTestService
{
public:
    ContactsTestService(TestHttpServer *server, const WebApiTestService *service);

    void addUser(const QString &memberId, const QString &number, const QString &nickname);
    // The picture a user's profile names (none unless set): its full and thumbnail addresses.
    void setAvatar(const QString &memberId, const QString &url, const QString &thumbnailUrl);
    // An entry of the server's copy of the address book of the issued user, or of another
    // account of the web-API service (`owner`, its member id).
    void addBookEntry(const QString &number, const QString &name, const QString &owner = QString());
    // The server's copy as "number name" lines, ordered by number.
    QStringList book(const QString &owner = QString()) const;

    // The users and the address books as JSON, and the service made to hold what such JSON names (in
    // place of what it held); false, holding nothing new, for JSON it cannot read.
    QJsonObject keptState() const;
    bool restoreKeptState(const QJsonObject &state);

    // The profile object the service sends for a user of that nickname who set nothing else.
    static QJsonObject profile(const QString &memberId, const QString &nickname);
    // The profile a known user has now ("MemberID", "Nickname", "Motto", "AvatarURL" ...);
    // empty for an unknown one.
    QJsonObject profileOf(const QString &memberId) const;

private:
    struct User {
        QString memberId;
        QString number;
        QString nickname;
        QString avatarUrl;
        QString avatarThumbnailUrl;
        QString motto;
        QString kelvaniId;
    };
    static const QList<QPair<QString, QString User::*>> &userFields();

    ScriptedReply syncGet(const RecordedRequest &request) const;
    ScriptedReply syncChanges(const RecordedRequest &request);
    ScriptedReply membersInfo(const RecordedRequest &request) const;
    // "setprofile/": the signed-in user's profile becomes the one sent.
    ScriptedReply setProfile(const RecordedRequest &request);
    const User *userByNumber(const QString &number) const;
    const User *userById(const QString &memberId) const;

    const WebApiTestService *service;
    QList<User> users;
    // The books by owner (the issued user under an empty name): number -> name.
    QHash<QString, QMap<QString, QString>> books;
    // The owner key of the account that signed a request; null when none did.
    QString ownerOf(const QJsonObject &body, bool *signedOk) const;
};

#pragma once

#include "xmpp/BlockList.h"

#include <QXmppClientExtension.h>
#include <QXmppElement.h>
#include <QXmppIq.h>

// The user's block list on the chat server, kept as the privacy list "MY_BLOCK_LIST":
// reads it after every connection (activating it and making it the default when it is
// not), creates, edits and removes it as users are blocked and unblocked, and reports the
// server's list. Installed by the messaging client and owned by it; core thread.
class PrivacyManagement : public QXmppClientExtension
{
    Q_OBJECT

public:
    PrivacyManagement();

    // Replies come through the client's iq signal, never through here.
    bool handleStanza(const QDomElement &element) override;

    // Blocks (or unblocks) a user by member id: the local list changes at once and the
    // server is asked to follow; nothing is sent when the list already agrees.
    void sendBlockUser(const QString &number, bool block);
    // Sends the whole local list, or removes the server's list when it is empty.
    void editMyBlockList();
    void activateBlockList();
    // Asks for the names of the server's lists; the block list follows from the answer.
    void sendGetPrivacyList();
    BlockList myBlockList() const { return m_myBlockList; }

signals:
    // The server's block list, after it was read or found missing.
    void receivedBlockList(BlockList list);
    // A block or unblock asked for through sendBlockUser is in force on the server: the
    // edited list was taken, the first list was made the default, or the emptied list was
    // removed.
    void receivedBlock();
    // The server's list changed in a way the account's other clients must learn.
    void sendPrivacySyncMessage();

public slots:
    void clientConnected();
    void iqReceived(const QXmppIq &iq);

private:
    using ReplyHandler = void (PrivacyManagement::*)(const QXmppIq &);

    QString jidForUser(const QString &number);
    bool isFromServerOrSelf(const QString &from);
    // An iq of the privacy namespace with its one payload element (or none).
    QXmppIq request(QXmppIq::Type type, const QString &id, const QXmppElement &payload = QXmppElement());
    bool send(const QXmppIq &iq);
    // A change of the server's lists (create, edit, activate, default, remove): counted
    // until its reply comes.
    bool sendChange(const QXmppIq &iq);
    // Whether a reply to a reading tells of the list as it was before a change sent after
    // the reading; the list is then read again once the changes are answered.
    bool isStaleReading(const QString &id);
    // The reply to a change came: a reading held back by it goes out when none is left.
    void changeAnswered();
    void sendGetMyBlockListItems();
    void sendCreateMyBlockList();
    void sendSetMyBlockListAsDefault();
    void removeMyBlockList();
    void sendRemoveDefaultPrivacyList();
    void sendRemoveList();

    void processIqEditMyBlockList(const QXmppIq &iq);
    void processIqGetPrivacyLists(const QXmppIq &iq);
    void processIqCreateMyBlockList(const QXmppIq &iq);
    void processIqRemoveMyBlockList(const QXmppIq &iq);
    void processIqRemoveActivePrivacyList(const QXmppIq &iq);
    void processIqRemoveDefaultPrivacyList(const QXmppIq &iq);
    void processIqActivateBlock(const QXmppIq &iq);
    void processIqSetMyBlockListAsDefault(const QXmppIq &iq);
    void processIqMyBlockListItems(const QXmppIq &iq);
    void processRefusal(const QXmppIq &iq);

    BlockList m_myBlockList;
    // A list created for a block waits to become the default before the block counts;
    // the default asked for at a connection's reading confirms nothing.
    bool m_createdForBlock = false;
    // The server answers one stream's requests in order: a reading answered while a change
    // is unanswered was asked before that change.
    int m_changesAwaited = 0;
    bool m_readAgain = false;
};

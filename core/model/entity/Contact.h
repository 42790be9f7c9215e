#pragma once

#include "model/entity/Profile.h"
#include "runtime/AbstractDBJsonable.h"

#include <QImage>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A user as the client shows and stores them: the public profile plus the address-book
// data and the user's own per-contact choices. Keyed by the member id; a copy holds the
// file-server-rewritten avatar URLs.
class Contact : public AbstractDBJsonable
{
public:
    Contact() = default;
    Contact(const QString &memberID, const QString &number, const QString &firstName,
            const QString &lastName);
    explicit Contact(const QJsonObject &json);
    ~Contact() override = default;

    // The phone number as the address book holds it, without a leading "+".
    QString number() const { return m_number; }
    void setNumber(const QString &number) { m_number = number; }
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString &firstName) { m_firstName = firstName; }
    QString lastName() const { return m_lastName; }
    void setLastName(const QString &lastName) { m_lastName = lastName; }
    void setName(const QString &firstName, const QString &lastName);
    Profile profile() const { return m_profile; }
    void setProfile(const Profile &profile) { m_profile = profile; }
    bool mute() const { return m_mute; }
    void setMute(bool mute) { m_mute = mute; }
    bool blocked() const { return m_blocked; }
    void setBlocked(bool blocked) { m_blocked = blocked; }
    // The decoded avatar the interface caches; never serialised.
    QImage avatarImage() const { return m_avatarImage; }
    void setAvatarImage(const QImage &image) { m_avatarImage = image; }

    void setDetails(const QString &number, const QString &firstName, const QString &lastName,
                    bool mute, bool blocked);
    // Empties number and names, for a user who left the address book.
    void clearAddressBookFields();

    // Pass-through to the embedded profile.
    QString memberID() const { return m_profile.memberID(); }
    void setMemberID(const QString &memberID) { m_profile.setMemberID(memberID); }
    QString canReply() const { return m_profile.canReply(); }
    void setCanReply(const QString &canReply) { m_profile.setCanReply(canReply); }
    QString avatarURL() const { return m_profile.avatarURL(); }
    void setAvatarURL(const QString &url) { m_profile.setAvatarURL(url); }
    QString avatarThumbnailURL() const { return m_profile.avatarThumbnailURL(); }
    void setAvatarThumbnailURL(const QString &url) { m_profile.setAvatarThumbnailURL(url); }
    QString nickname() const { return m_profile.nickname(); }
    void setNickname(const QString &nickname) { m_profile.setNickname(nickname); }
    QString motto() const { return m_profile.motto(); }
    void setMotto(const QString &motto) { m_profile.setMotto(motto); }
    QString kelvaniId() const { return m_profile.kelvaniId(); }
    void setKelvaniId(const QString &kelvaniId) { m_profile.setKelvaniId(kelvaniId); }
    bool isMyContact() const { return m_profile.isMyContact(); }
    void setIsMyContact(bool isMyContact) { m_profile.setIsMyContact(isMyContact); }

    // The one name by which the interface shows this user.
    QString displayName() const;
    // The number with "+" in front; empty without a number.
    QString displayNumber() const;

    // Clears the embedded profile only: the contact becomes empty, the rest stays.
    void clear() override { m_profile.clear(); }
    bool isEmpty() const override { return m_profile.isEmpty(); }

    QJsonObject toJson() const override;
    // False, contact unchanged, when a required key is missing; false after reading when
    // the member id is empty.
    bool fromJson(const QJsonObject &json) override;
    // The wire form plus "_isMyContact".
    QJsonObject toDBJson() const override;
    bool fromDBJson(const QJsonObject &json) override;

    static QStringList requiredKeys();
    static bool hasRequiredKeys(const QJsonObject &json);

    // Contacts are the same user when their member ids are equal.
    bool operator==(const Contact &other) const { return memberID() == other.memberID(); }
    bool operator!=(const Contact &other) const { return !(*this == other); }

private:
    QString m_number;
    QString m_firstName;
    QString m_lastName;
    Profile m_profile;
    bool m_mute = false;
    bool m_blocked = false;
    QImage m_avatarImage;
};

Q_DECLARE_METATYPE(Contact)

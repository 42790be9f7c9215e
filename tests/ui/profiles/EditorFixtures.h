#pragma once

#include "support/WebApiServerRig.h"
#include "testserver/FileUploadTestService.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class AbstractPopUp;
class Contact;
class LineEditWithEmoji;
class QWidget;

// What the group and channel editor tests share: pictures made at run time, a stand-in
// for the file dialog handing out the paths queued in it, contacts for the picker, and
// the file server's upload side on the local test server, signed for the test's user.
namespace EditorFixtures {

// A PNG of side x side pixels in a colour of the seed's.
QString writePicture(const QString &path, int side, quint32 seed);
// The lowercase hex SHA-1 of a file's content, as the file server names what it stores.
QByteArray sha1Of(const QString &path);
// Picker contacts of the given member ids, named after them.
QHash<QString, Contact> contacts(const QStringList &ids);

// Shows `popup` through a dialog layer on the active `window`, as a profile page shows its
// editor, types `letters` at once as key presses on the window, and gives what `field`
// holds then. The popup goes back to `window` afterwards.
QString typedAtOnce(QWidget *window, AbstractPopUp *popup, LineEditWithEmoji *field, const QString &letters);

// Answers each file dialog with the next queued path (empty: cancelled) for as long as
// it lives, counting the questions.
struct PictureDialog {
    QStringList queued;
    int asked = 0;
    PictureDialog();
    ~PictureDialog();
};

// The upload side of the test server, with the client's session values and short upload
// intervals set for as long as it lives.
struct UploadServer {
    WebApiServerRig web;
    FileUploadTestService files{&web.server, &web.service};
    UploadServer();
    ~UploadServer();
    // What the server stored for that local file; an empty record when nothing.
    FileUploadTestService::StoredFile stored(const QString &localPath) const;
};

} // namespace EditorFixtures

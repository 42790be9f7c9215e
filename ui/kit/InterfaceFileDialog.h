#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

// Qt's own file dialog, never the desktop's, so that it speaks the interface's language and
// direction, writes sizes and dates as the interface does, and is laid out at the interface's
// scale within the screen. The choosers of pictures, files and save paths open it; GUI thread.
class InterfaceFileDialog
{
public:
    enum Mode { OpenFile, OpenFiles, SaveFile };

    // The dialog made and laid out, not yet shown: what the choosers below run.
    static std::unique_ptr<QFileDialog> make(QWidget *parent, Mode mode, const QString &caption,
                                             const QString &folder, const QString &filter);

    // Modal choosers: the chosen path or paths, empty when the user cancels.
    static QString openFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
    static QStringList openFiles(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter);
    static QString saveFile(QWidget *parent, const QString &caption, const QString &start, const QString &filter);

private:
    static QStringList run(QWidget *parent, Mode mode, const QString &caption, const QString &folder,
                           const QString &filter);
};

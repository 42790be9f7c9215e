#include "kit/InterfaceFileDialog.h"

#include "kit/FileListTexts.h"
#include "kit/LanguageManager.h"
#include "kit/PathComboPainter.h"
#include "kit/UiScale.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace {

// The dialog's first size, at scale 1; never more than the screen holds.
const QSize kBaseSize(760, 480);
// Qt's name for the list of its details view.
const char kDetailsView[] = "treeView";
// Qt's name for the folder chooser, which shows the folder's whole path.
const char kFolderChooser[] = "lookInCombo";

QFileDialog::FileMode fileModeOf(InterfaceFileDialog::Mode mode)
{
    switch (mode) {
    case InterfaceFileDialog::OpenFiles:
        return QFileDialog::ExistingFiles;
    case InterfaceFileDialog::SaveFile:
        return QFileDialog::AnyFile;
    case InterfaceFileDialog::OpenFile:
        break;
    }
    return QFileDialog::ExistingFile;
}

QSize fittingSize(const QWidget *parent, const QFileDialog &dialog)
{
    const QScreen *screen = parent ? parent->screen() : dialog.screen();
    QSize size = scale(kBaseSize).expandedTo(dialog.minimumSizeHint());
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    return size;
}

} // namespace

std::unique_ptr<QFileDialog> InterfaceFileDialog::make(QWidget *parent, Mode mode, const QString &caption,
                                                       const QString &folder, const QString &filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption, folder, filter);
    // The desktop's dialog speaks the desktop's language and knows nothing of the interface's scale.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(fileModeOf(mode));
    dialog->setAcceptMode(mode == SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    LanguageManager::setLayoutDirection(dialog.get());
    // A path is left-to-right text in either language; the path the dialog returns is not
    // touched. The typed name needs nothing: its line takes its direction from what it holds.
    if (auto *folders = dialog->findChild<QComboBox *>(QLatin1String(kFolderChooser)))
        PathComboPainter::install(folders);
    dialog->setProxyModel(new FileListTexts(dialog.get()));
    // The details' columns as wide as what they say at this scale, the name taking the rest.
    if (auto *details = dialog->findChild<QTreeView *>(QLatin1String(kDetailsView))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dialog->resize(fittingSize(parent, *dialog));
    return dialog;
}

QString InterfaceFileDialog::openFile(QWidget *parent, const QString &caption, const QString &folder,
                                      const QString &filter)
{
    return run(parent, OpenFile, caption, folder, filter).value(0);
}

QStringList InterfaceFileDialog::openFiles(QWidget *parent, const QString &caption, const QString &folder,
                                           const QString &filter)
{
    return run(parent, OpenFiles, caption, folder, filter);
}

QString InterfaceFileDialog::saveFile(QWidget *parent, const QString &caption, const QString &start,
                                      const QString &filter)
{
    return run(parent, SaveFile, caption, start, filter).value(0);
}

QStringList InterfaceFileDialog::run(QWidget *parent, Mode mode, const QString &caption, const QString &folder,
                                     const QString &filter)
{
    const std::unique_ptr<QFileDialog> dialog = make(parent, mode, caption, folder, filter);
    if (dialog->exec() != QDialog::Accepted)
        return QStringList();
    return dialog->selectedFiles();
}

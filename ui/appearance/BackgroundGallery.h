#pragma once

#include "appearance/PhotoGalleryWidget.h"
#include "kit/ThemeBackground.h"
#include "model/command/Command.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ImageViewer;

// The chat-background gallery and the background's keeper: the built-in default picture
// and eight pictures of the file server to choose from, the choice applied and remembered
// in the preferences, the theme's own picture shown in its place while a theme has one, and
// what to return to when the theme lets go. Tells the content panel what to draw. One
// process-wide instance, created on first use and never deleted; the theme's
// `ThemeBackground` once `followTheme` has run. GUI thread.
class BackgroundGallery : public PhotoGalleryWidget, public ThemeBackground
{
    Q_OBJECT
public:
    static BackgroundGallery *instance();
    // Makes the gallery the keeper the theme drives; the gallery itself is still made on
    // first use. The application object calls it first thing, before the theme's first
    // load, which already hands the theme's picture over.
    static void followTheme();

    // A copy of the theme's picture; null until a theme hands one over.
    QImage backgroundImage() const { return m_themeImage; }
    // The default item first, then the file server's eight, in the order made.
    QList<ImageViewer *> items() const;
    // The items in the grid, in the order their pictures became ready.
    QList<ImageViewer *> shownItems() const { return m_shownItems; }
    QSize itemSize() const { return m_itemSize; }

    static const QString kDefaultBackground;
    static const QString kThemeBackground;
    static const QString kNoBackground;

signals:
    void backgroundChanged(const QString &path);
    void setBackgroundSignal(const QImage &image);
    void command(Command command, QVariant request = QVariant());

public slots:
    // Applies a chosen picture (its id, the full picture's URL); an empty id or the default
    // path gives the default picture.
    void backgroundSelect(const QString &imageID);
    // Shows the theme's picture in place of the user's choice.
    void activateThemeBackground() override;
    // Remembers what is shown before a theme takes over.
    void saveCurrentBackground() override;
    // Gives the background back after a theme: what saveCurrentBackground remembered.
    void loadLastBackground() override;
    // The same after the user reset the theme.
    void restoreAfterThemeReset() override;
    // Keeps the theme's picture for the rest of the run.
    void setBackgroundTheme(const QImage &img) override;
    // Puts an item whose picture is ready into the grid, selected when it is in use.
    void addImageToGallery(ImageViewer *name);
    // Asks for every thumbnail that has not arrived.
    void downloadAll();

protected:
    // The default picture and the thumbnails are first looked for when the gallery is first
    // shown.
    void showEvent(QShowEvent *event) override;

private:
    BackgroundGallery();
    ImageViewer *makeItem(const QString &id);
    void markSelection();
    void saveSettings();

    QSize m_itemSize;
    ImageViewer *m_defaultItem = nullptr;
    QList<ImageViewer *> m_remoteItems;
    QStringList m_thumbnailUrls;
    bool m_thumbnailsAsked = false;
    QList<ImageViewer *> m_shownItems;
    QImage m_themeImage;
};

/*
 * Offers chat backgrounds as a grid of thumbnails and keeps track of which background is in use.
 * An item enters the grid when its picture is ready, and a click on it runs backgroundSelect,
 * which announces the path, stores it and asks for a save. Two settings carry the state: the path
 * in use, and the one to return to after a theme. A theme switch relies on the order
 * saveCurrentBackground, activateThemeBackground, then loadLastBackground or
 * restoreAfterThemeReset.
 */
#include "appearance/BackgroundGallery.h"

#include "appearance/ChatBackgroundPictures.h"
#include "kit/InterfaceResources.h"
#include "kit/UiScale.h"
#include "media/ImageViewer.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr double kItemWidthShare = 0.06;
constexpr double kItemHeightShare = 0.08;
constexpr double kGalleryWidthShare = 0.21;
constexpr int kMinItemWidth = 80;
constexpr int kMinItemHeight = 105;
constexpr int kMaxHeight = 550;

int primaryScreenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

ThemeBackground *galleryAsThemeBackground()
{
    return BackgroundGallery::instance();
}

} // namespace

const QString BackgroundGallery::kDefaultBackground = MainSettings::defaultChatBackgroundPath();
// This and the next are marker words stored where a picture's path would stand: here the theme's
// picture is meant, below that there is nothing to return to.
const QString BackgroundGallery::kThemeBackground = QStringLiteral("themeBackground");
const QString BackgroundGallery::kNoBackground = QStringLiteral("nobackground");

BackgroundGallery::BackgroundGallery()
    : PhotoGalleryWidget(nullptr)
{
    InterfaceResources::ensureLoaded();
    const int screenWidth = primaryScreenWidth();
    // Both sides are shares of the screen's width. At 1920 pixels an item is 115 by 153; at 1280
    // it would be 76 wide, so with a scale factor of 1 the minimum of 80 by 105 applies. Without a
    // screen the width is 0 and the minimum applies too.
    m_itemSize = QSize(int(kItemWidthShare * screenWidth), int(kItemHeightShare * screenWidth));
    if (m_itemSize.width() < scale(kMinItemWidth))
        m_itemSize = QSize(scale(kMinItemWidth), scale(kMinItemHeight));

    m_defaultItem = makeItem(kDefaultBackground);
    for (const ChatBackgroundPictures::Picture &picture : ChatBackgroundPictures::current()) {
        // The two lists grow in step: downloadAll finds an item's thumbnail URL by the item's
        // index.
        m_remoteItems.append(makeItem(picture.pictureUrl));
        m_thumbnailUrls.append(picture.thumbnailUrl);
    }
    setFixedWidth(scale(int(kGalleryWidthShare * screenWidth)));
    setMaximumHeight(scale(kMaxHeight));
}

BackgroundGallery *BackgroundGallery::instance()
{
    static BackgroundGallery *gallery = new BackgroundGallery;
    return gallery;
}

void BackgroundGallery::followTheme()
{
    ThemeBackground::setProvider(&galleryAsThemeBackground);
}

ImageViewer *BackgroundGallery::makeItem(const QString &id)
{
    auto *item = new ImageViewer(this, true, false);
    // Out of sight until its picture is ready and the grid takes it.
    item->hide();
    item->setFixedSize(m_itemSize);
    item->setImageSize(m_itemSize);
    item->setId(id);
    connect(item, &ImageViewer::imageIsReady, this, &BackgroundGallery::addImageToGallery);
    return item;
}

QList<ImageViewer *> BackgroundGallery::items() const
{
    return QList<ImageViewer *>{m_defaultItem} + m_remoteItems;
}

void BackgroundGallery::addImageToGallery(ImageViewer *name)
{
    // An item can report ready again; adding it twice would also connect it twice, and one click
    // would then run backgroundSelect two times.
    if (m_shownItems.contains(name))
        return;
    connect(name, &ImageViewer::imageSelected, this, &BackgroundGallery::backgroundSelect);
    m_shownItems.append(name);
    addImage(name);
    if (name->id() == Globals::mainSettingsInstance()->chatBackgroundPath())
        name->setSelected(true);
}

void BackgroundGallery::downloadAll()
{
    for (int i = 0; i < m_remoteItems.size(); ++i) {
        ImageViewer *item = m_remoteItems.at(i);
        if (item->isImageReady())
            continue;
        // The first pass gives each item its URL; later passes only retry the items still without
        // a picture. The flag is therefore set after the loop, not inside it.
        if (m_thumbnailsAsked)
            item->retryDownload();
        else
            item->setUrl(m_thumbnailUrls.at(i));
    }
    m_thumbnailsAsked = true;
}

void BackgroundGallery::showEvent(QShowEvent *event)
{
    PhotoGalleryWidget::showEvent(event);
    // The theme's keeper makes the gallery at start; its default picture is decoded only
    // when someone looks, ahead of the server's thumbnails.
    if (!m_defaultItem->isImageReady())
        m_defaultItem->setLocalImage(kDefaultBackground);
    downloadAll();
}

void BackgroundGallery::backgroundSelect(const QString &imageID)
{
    MainSettings *settings = Globals::mainSettingsInstance();
    const QString path = imageID.isEmpty() ? kDefaultBackground : imageID;
    emit backgroundChanged(path);
    // Has to precede markSelection, which reads the path in use back from the settings.
    settings->setChatBackgroundPath(path);
    // An empty choice (the selected item clicked again) leaves the default item selected.
    markSelection();
    // A direct choice cancels whatever was remembered for after a theme, so a later
    // loadLastBackground leaves it alone.
    settings->setLastBackgroundPath(kNoBackground);
    saveSettings();
}

void BackgroundGallery::markSelection()
{
    const QString inUse = Globals::mainSettingsInstance()->chatBackgroundPath();
    // While the theme's picture is in use the setting holds its marker, not a picture's id, so
    // this clears the selection.
    for (ImageViewer *item : qAsConst(m_shownItems))
        item->setSelected(item->id() == inUse);
}

void BackgroundGallery::activateThemeBackground()
{
    // With no theme picture handed over, the default is selected instead, which also clears the
    // remembered background.
    if (m_themeImage.isNull()) {
        backgroundSelect(QString());
        return;
    }
    emit setBackgroundSignal(m_themeImage.copy());
    // Unlike backgroundSelect, this leaves the last background path as it is, so the user's choice
    // can still be brought back.
    Globals::mainSettingsInstance()->setChatBackgroundPath(kThemeBackground);
    markSelection();
    saveSettings();
}

void BackgroundGallery::saveCurrentBackground()
{
    MainSettings *settings = Globals::mainSettingsInstance();
    // The picture in use, whether or not its thumbnail has reached the grid: a picture
    // chosen in an earlier run comes back after the theme even if the gallery never showed.
    settings->setLastBackgroundPath(settings->chatBackgroundPath());
    saveSettings();
}

void BackgroundGallery::loadLastBackground()
{
    // If picture P was in use, saving stored P here and the theme put its marker in the path in
    // use. Selecting P now restores it and resets this value to kNoBackground, so a second call
    // does nothing.
    const QString last = Globals::mainSettingsInstance()->lastBackgroundPath();
    if (last == kNoBackground)
        return;
    // The marker is found here when saveCurrentBackground ran while a theme's picture was already
    // in use.
    if (last == kThemeBackground)
        activateThemeBackground();
    else
        backgroundSelect(last);
}

void BackgroundGallery::restoreAfterThemeReset()
{
    const MainSettings *settings = Globals::mainSettingsInstance();
    const QString last = settings->lastBackgroundPath();
    // A remembered picture wins. Without one, the default is selected only if the theme's picture
    // is still in use; a picture the user chose meanwhile stays.
    if (last != kThemeBackground && last != kNoBackground)
        backgroundSelect(last);
    else if (settings->chatBackgroundPath() == kThemeBackground)
        backgroundSelect(QString());
}

void BackgroundGallery::setBackgroundTheme(const QImage &img)
{
    // Only stores the picture; nothing changes on screen until activateThemeBackground runs.
    m_themeImage = img;
}

void BackgroundGallery::saveSettings()
{
    emit command(CMD_SaveSetting, QVariant());
}

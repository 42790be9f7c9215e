// The emoji and sticker picker opening at once: the first open, which builds the emoji panel
// (the recent row and the seven sections, whose cells in view it makes) and paints it, with
// the interface thread's processor time beside the wall time; a later open with
// 32 recent emojis, one emoji picked before each; and the sticker tab taking 20 installed
// packages of 30 stickers each. Each is timed to the panel laid out and painted once, against
// the aim. Runs in
// a data folder of its own.
#include "BenchSupport.h"
#include "composer/EmojiButtonsPanel.h"
#include "composer/EmojiWidget.h"
#include "composer/StickerEmojiPopUp.h"
#include "composer/StickerEmojiPopUpHeader.h"
#include "composer/StickerItemWidget.h"
#include "composer/StickersWidget.h"
#include "model/sticker/StickerGroup.h"
#include "model/sticker/StickerItem.h"
#include "model/sticker/StickerPaths.h"
#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr double kAimFirstOpenMs = 200.0;
constexpr double kAimLaterOpenMs = 5.0;
constexpr double kAimPackagesMs = 300.0;
constexpr int kLaterOpens = 50;
constexpr int kPackages = 20;
constexpr int kStickersPerPackage = 30;
constexpr int kSheetColumns = 5;

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The picker starts its fade fully transparent, and a transparent widget paints nothing: the
// panel is painted as it shows once opaque, which is what the user waits for.
void paintPanel(QWidget *panel)
{
    QApplication::processEvents();
    panel->grab();
}

// Installed packages on disk: every thumbnail a copy of one 128 px picture.
QList<StickerGroup> makePackages(const QString &folder)
{
    StickerPaths::setStickerFolder(folder);
    QImage picture(128, 128, QImage::Format_ARGB32);
    picture.fill(QColor(0x4d, 0xa3, 0xd9));
    const QString source = folder + QStringLiteral("/picture.png");
    picture.save(source, "PNG");
    QList<StickerGroup> packages;
    for (int p = 0; p < kPackages; ++p) {
        StickerGroup group;
        const QString id = QString::number(500 + p);
        group.setPackageNumber(id);
        group.setVersion(QStringLiteral("1"));
        group.setName(QStringLiteral("Package %1").arg(p + 1));
        group.setThumbnail(QStringLiteral("thumbnail.png"));
        QDir().mkpath(StickerGroup::imageDirectoryOf(id));
        QFile::copy(source, group.thumbnailPath());
        for (int s = 0; s < kStickersPerPackage; ++s) {
            StickerItem item;
            item.setStickerNumber(QString::number(s + 1));
            item.setXAxis(s % kSheetColumns);
            item.setYAxis(s / kSheetColumns);
            item.setHorSpan(1);
            item.setVerSpan(1);
            item.setThumbnailImageName(QStringLiteral("%1_thumb.png").arg(s + 1));
            item.setOriginalImageName(QStringLiteral("%1.png").arg(s + 1));
            QFile::copy(source, StickerGroup::stickerImagePath(id, item.thumbnailImageName()));
            group.addItem(item);
        }
        packages << group;
    }
    return packages;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    EmojiManager *manager = EmojiManager::instance();
    manager->init();
    // The start checks or makes the pages' cache files on a worker, long done before a user
    // can click; one small emoji drawn waits for it (the picker's large pages stay unread).
    QImage probe(manager->smallSize(), manager->smallSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    manager->paint(&painter, manager->byIndex(0), manager->smallSize(), 0, 0);
    painter.end();
    out << "emoji table and pictures ready at start-up in " << elapsedMs(timer) << " ms (not part of the picker)\n";

    QWidget window;
    window.resize(900, 700);
    auto *anchor = new QWidget(&window);
    anchor->setGeometry(100, 620, 700, 60);
    window.show();
    QApplication::processEvents();

    timer.restart();
    const double cpuStart = threadCpuSeconds();
    StickerEmojiPopUp *picker = StickerEmojiPopUp::instance();
    picker->setParent(&window);
    picker->open(anchor);
    paintPanel(picker->emojiWidget());
    const double firstOpen = elapsedMs(timer);
    const double firstOpenCpu = (threadCpuSeconds() - cpuStart) * 1000;
    int cells = 0;
    for (const EmojiButtonsPanel *panel : picker->emojiWidget()->findChildren<EmojiButtonsPanel *>())
        cells += panel->findChildren<QWidget *>().size() - 1;
    out << "first open: emoji panel of " << cells << " cells built and painted in " << firstOpen
        << " ms; aim: under " << kAimFirstOpenMs << " ms, ratio to aim: " << firstOpen / kAimFirstOpenMs << "\n"
        << "  of which the interface thread's own processor time " << firstOpenCpu << " ms (ratio to aim "
        << firstOpenCpu / kAimFirstOpenMs << ")\n";

    const auto people = manager->categories(EmojiManager::People);
    for (int i = 0; i < EmojiWidget::kMaxRecents; ++i)
        picker->emojiWidget()->emojiClicked(people.at(i)->textWithPostfix());
    std::vector<double> opens;
    for (int i = 0; i < kLaterOpens; ++i) {
        picker->emojiWidget()->emojiClicked(picker->emojiWidget()->recentEmojis().last());
        picker->hide();
        QApplication::processEvents();
        timer.restart();
        picker->open(anchor);
        paintPanel(picker->emojiWidget());
        opens.push_back(elapsedMs(timer));
    }
    std::sort(opens.begin(), opens.end());
    const double medianOpen = opens[opens.size() / 2];
    out << "later open with " << picker->emojiWidget()->recentEmojis().size() << " recent emojis, one picked before each ("
        << kLaterOpens << " opens): median " << medianOpen << " ms, slowest " << opens.back() << " ms; aim: under "
        << kAimLaterOpenMs << " ms, ratio to aim: " << medianOpen / kAimLaterOpenMs << "\n";

    QTemporaryDir stickers;
    const QList<StickerGroup> packages = makePackages(stickers.path());
    picker->header()->stickerButtonClicked();
    QApplication::processEvents();
    timer.restart();
    picker->setStickersList(packages);
    paintPanel(picker->stickersWidget());
    const double built = elapsedMs(timer);
    const QList<StickerItemWidget *> stickerCells = picker->stickersWidget()->findChildren<StickerItemWidget *>();
    const auto allShown = [&stickerCells] {
        return std::all_of(stickerCells.begin(), stickerCells.end(),
                           [](const StickerItemWidget *cell) { return !cell->pixmap(Qt::ReturnByValue).isNull(); });
    };
    while (!allShown() && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double pictures = elapsedMs(timer);
    out << kPackages << " installed packages of " << kStickersPerPackage << " stickers (" << stickerCells.size()
        << " cells) built and painted in " << built << " ms; aim: under " << kAimPackagesMs
        << " ms, ratio to aim: " << built / kAimPackagesMs << "\n"
        << "  every sticker picture read and shown after " << pictures << " ms" << (allShown() ? "" : " (not all arrived)")
        << "\n";
    return 0;
}

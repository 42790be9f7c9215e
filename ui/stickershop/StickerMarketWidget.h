#pragma once

#include "kit/AbstractPopUp.h"
#include "kit/DialogManager.h"
#include "model/command/Command.h"
#include "model/sticker/StickerBanner.h"
#include "model/sticker/StickerPackageResponse.h"

#include <QList>
#include <QString>
#include <QVariant>

class BannersWidget;
class QVBoxLayout;
class StickerMarketHeader;
class StickerMarketPackageList;
class StickerMarketSectionButtons;
class WaitingSpinnerWidget;

// The sticker market popup: a title bar, the banner carousel, the switch between the newest
// and the most downloaded packages and the two lists, paged as the user scrolls; a row opens
// the package page over the market. It reaches the sticker store only through its command
// signal and takes the answers in commandResponse. One for the run, created without parent
// on first use; GUI thread.
class StickerMarketWidget : public AbstractPopUp
{
    Q_OBJECT

public:
    static constexpr int kBaseWidth = 400;
    static constexpr int kBaseHeight = 600;

    static StickerMarketWidget *instance();
    // Deletes the instance; the next `instance` makes a new one.
    static void deleteInstance();
    ~StickerMarketWidget() override;

    // Shows the waiting sign and asks for the banners and for the next page of both lists;
    // the market is expected on screen already.
    void openMarket();
    void processStickerPackageResponse(const StickerPackageResponse &response);
    void requestBanners();
    void showLoadingSign();
    void hideLoadingSign();

    BannersWidget *banners() const { return m_banners; }
    StickerMarketHeader *header() const { return m_header; }
    StickerMarketSectionButtons *sectionButtons() const { return m_sectionButtons; }
    StickerMarketPackageList *newList() const { return m_newList; }
    StickerMarketPackageList *bestList() const { return m_bestList; }
    const DialogManager &dialogManager() const { return m_dialogManager; }
    WaitingSpinnerWidget *loadingSign() const { return m_loadingSign; }

signals:
    void command(Command cmd, QVariant input);
    void opened();

public slots:
    void commandResponse(Command cmd, QVariant response);
    void bestScrolledToBottom();
    void newScrolledToBottom();
    void closeClicked();
    void bestStickersClicked();
    void newStickersClicked();
    void manager_bannersReady(QList<StickerBanner> banners);
    void stickerPackageClicked(QString id);
    void updateLoadingSignColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    StickerMarketWidget();
    // Asks for the list's next page unless one is on its way or the list has ended.
    void requestPage(StickerMarketPackageList *list, int listType);

    QVBoxLayout *m_layout;
    BannersWidget *m_banners;
    StickerMarketHeader *m_header;
    StickerMarketSectionButtons *m_sectionButtons;
    StickerMarketPackageList *m_newList;
    StickerMarketPackageList *m_bestList;
    DialogManager m_dialogManager;
    WaitingSpinnerWidget *m_loadingSign;
};

#pragma once

#include "kit/AbstractPopUp.h"
#include "model/sticker/StickerPackageInfoAndInstallationData.h"

#include <QString>

class CustomScrollArea;
class QVBoxLayout;
class StickerPackageInfoContentWidget;
class StickerPackageInfoTitleWidget;
class WaitingSpinnerWidget;

// The sticker package page: one package's title, details and sheet with the button that
// downloads, cancels or removes it. Shown over the market or, from a sticker in a chat,
// through the popup manager; the main window hands it the package's details and the
// progress and installation reports, and sends what its signals ask. One for the run,
// created without parent on first use; GUI thread.
class StickerPackageInfoPage : public AbstractPopUp
{
    Q_OBJECT

public:
    static constexpr int kBaseWidth = 400;
    static constexpr int kBaseHeight = 600;

    static StickerPackageInfoPage *instance();
    // Deletes the instance; the next `instance` makes a new one.
    static void deleteInstance();
    ~StickerPackageInfoPage() override;

    // The waiting state: the sign turns in the middle, the title and the sheet are empty and
    // the body hidden until the details come.
    void showWaiting();
    void setPackageInfo(const StickerPackageInfoAndInstallationData &data);
    // A download report of the sticker store (total first, as the store's pair carries
    // it); reports for another package than the shown one change nothing.
    void setDownloadProgress(const QString &packageId, qint64 total, qint64 downloaded);
    // The package was installed: the full circle, whose click offers the removal.
    void installCompleted(const QString &packageId);
    // The store gave the package up (its link, its archive or the archive's contents were
    // refused): the button is idle again at once.
    void installRefused(const QString &packageId);
    void showLoadingSign();
    void hideLoadingSign();

    StickerPackageInfoTitleWidget *titleWidget() const { return m_title; }
    StickerPackageInfoContentWidget *content() const { return m_content; }
    // Holds the body; scrolls only in a window too low for it.
    CustomScrollArea *body() const { return m_body; }
    WaitingSpinnerWidget *loadingSign() const { return m_loadingSign; }

signals:
    void download(QString packageId);
    void cancel(QString packageId);
    void uninstall(QString packageId);

public slots:
    void backClicked();
    void updateLoadingSignColor();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StickerPackageInfoPage();

    QVBoxLayout *m_layout;
    StickerPackageInfoTitleWidget *m_title;
    CustomScrollArea *m_body;
    StickerPackageInfoContentWidget *m_content;
    WaitingSpinnerWidget *m_loadingSign;
};

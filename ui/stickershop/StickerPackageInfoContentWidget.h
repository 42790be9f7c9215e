#pragma once

#include "kit/PopUpWarning.h"
#include "model/sticker/StickerPackageInfo.h"
#include "model/sticker/StickerPackageInfoAndInstallationData.h"

#include <QImage>
#include <QString>
#include <QWidget>

class CustomScrollArea;
class DialogManager;
class ProgressCircle;
class QLabel;
class QtMaterialFlatButton;
class QVBoxLayout;
class StaticFile;
class StickerPackageInfoHeaderWidget;

// The body of the sticker package page: the details, under them one action row (a round
// button that shows the download's progress and the words of what a click on either does:
// install the package, cancel its download or, once installed, remove it after asking), and
// the package's sheet of stickers. Progress and installation reports for other packages are ignored. Owned by
// the page; GUI thread.
class StickerPackageInfoContentWidget : public QWidget
{
    Q_OBJECT

public:
    // The highest value a running download shows; the full circle means installed.
    static constexpr int kLastRunningValue = 98;

    explicit StickerPackageInfoContentWidget(QWidget *parent = nullptr);

    void setPackageInfo(const StickerPackageInfoAndInstallationData &data);
    void applyInstallationState(const StickerPackageInfoAndInstallationData &data);
    void setDownloadProgress(const QString &packageId, qint64 received, qint64 total);
    void setInstalled(const QString &packageId);
    // The store gave the package up: a running button goes back to idle at once, and a line
    // under the details says so until the next try or another package.
    void setRefused(const QString &packageId);
    // Asks whether to remove the package, in a layer over this widget.
    void confirmUninstall();
    // The sheet goes; a sheet still on its way for an earlier package is not shown.
    void clearSheet();

    StickerPackageInfo package() const { return m_package; }
    StickerPackageInfoHeaderWidget *header() const { return m_header; }
    QLabel *sheetLabel() const { return m_sheetLabel; }
    CustomScrollArea *scrollArea() const { return m_scrollArea; }
    ProgressCircle *downloadButton() const { return m_downloadButton; }
    QtMaterialFlatButton *actionButton() const { return m_actionButton; }
    QLabel *refusalNote() const { return m_refusalNote; }
    DialogManager *dialogManager() const { return m_dialogManager; }

signals:
    void download(QString packageId);
    void cancel(QString packageId);
    void uninstall(QString packageId);

public slots:
    void popUpresponse(PopUpWarning::response response, QString applicator);
    void imageReady(QImage image);
    void startDownload();
    void cancelDownload();
    void openClicked();
    void updateTheme();

private:
    void setupWidgets();
    void renewSheetFile();
    // The idle circle, without its animation, and the install words.
    void resetButton();
    // The words of what the circle's next click does.
    void showActionText();

    StickerPackageInfo m_package;
    QVBoxLayout *m_layout;
    StickerPackageInfoHeaderWidget *m_header;
    CustomScrollArea *m_scrollArea;
    QLabel *m_sheetLabel;
    QLabel *m_refusalNote = nullptr;
    // A download asked for by the button that the store has not answered yet.
    bool m_downloadAsked = false;
    StaticFile *m_sheetFile = nullptr;
    ProgressCircle *m_downloadButton;
    QtMaterialFlatButton *m_actionButton = nullptr;
    DialogManager *m_dialogManager = nullptr;
};

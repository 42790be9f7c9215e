#pragma once

#include "model/command/Command.h"
#include "model/landing/CategoryData.h"
#include "model/landing/LandingData.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

class CategoryPageWidget;
class ChannelSuggestionWidget;
class CustomScrollArea;
class LandingRowItemBase;
class LandingRows;
class QHBoxLayout;
class QVBoxLayout;
class QtMaterialFlatButton;
class SlidingStackedWidget;
class WaitingSpinnerWidget;

// The channel market page of the side panel: the landing page the core last answered, built
// row by row (sliders, suggestion boards, banner pairs, wide banners, item bars), and the
// category page that slides in when a category opens. It asks the core only through its
// `command` signal and is handed the landing answers. Built once by the side panel; GUI
// thread.
class MarketWidget : public QWidget
{
    Q_OBJECT

public:
    enum Page { LandingPage = 0, CategoryPage = 1 };
    static const QString kDefaultLandingId;
    static constexpr int kCategoryTilesDelayMs = 350;
    static constexpr int kSlideMs = 300;
    // The longest slide interval taken from the server, in seconds.
    static constexpr int kMaxSliderIntervalS = 24 * 60 * 60;

    explicit MarketWidget(QWidget *parent = nullptr);

    void requestDefaultLanding();
    // Covers the page with the loading sign and asks the core for the landing.
    void requestLanding(QString landingId);
    // Replaces the landing page's rows by the rows of `data`.
    void createLanding(LandingData data);
    // Removes every row with its trailing room; the default-landing button stays.
    void clearLanding();
    void showCategory(CategoryData category);
    void hideLoadingSign();
    void setDefaultLandingButtonHidden(bool hidden);

    SlidingStackedWidget *pageStack() const { return m_pageStack; }
    QVBoxLayout *rowLayout() const { return m_rowLayout; }
    CategoryPageWidget *categoryPage() const { return m_categoryPage; }
    QtMaterialFlatButton *defaultLandingButton() const { return m_defaultLandingButton; }
    WaitingSpinnerWidget *loadingSign() const { return m_loadingSign; }
    // The row widgets of the landing page, top to bottom.
    QList<QWidget *> rowWidgets() const;
    // Rows take the page's width, so they never hold the side panel at a width it left.
    QSize minimumSizeHint() const override;

signals:
    void command(Command command, QVariant request);
    void command(Command command);

public slots:
    // Takes the landing, category and unchanged-landing answers; ignores every other.
    void processResponse(Command command, QVariant response);
    void processResponse(Command command);
    // Back from the category page.
    void showMainMarketPage();
    void showDefaultLanding();
    void resolveLoadingSignPos();
    void updateLoadingSignColor();
    void showLoadingSign();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void addItemsToCategory();

private:
    void fitRowsToWidth();
    void addRow(QWidget *row, Qt::Alignment alignment = {});
    void addSlider(const LandingRows &row);
    void addBoard(const LandingRows &row);
    void addSlideShow(const LandingRows &row);
    void addBanner(const LandingRows &row);
    void addItemBar(const LandingRows &row);
    static ChannelSuggestionWidget *makeTile(const LandingRowItemBase &item, const QString &subtitle);

    SlidingStackedWidget *m_pageStack;
    QVBoxLayout *m_mainLayout;
    QVBoxLayout *m_rowLayout;
    CustomScrollArea *m_landingScrollArea;
    QWidget *m_content;
    CategoryPageWidget *m_categoryPage;
    QtMaterialFlatButton *m_defaultLandingButton;
    QHBoxLayout *m_buttonRow;
    WaitingSpinnerWidget *m_loadingSign;
    QList<LandingRowCategoryItem> m_categoryItems;
    // One pending fill of the category page: a newer category answer restarts it.
    QTimer m_categoryTimer;
    // Whether a landing row was ever built: going back from a category needs a landing.
    bool m_rowsBuilt = false;
};

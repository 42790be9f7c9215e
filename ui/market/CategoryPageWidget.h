#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class BannerImage;
class CustomScrollArea;
class FlowLayout;
class IconViewer;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;

// The market's category page: a back button and the category's title over its header
// picture, then every channel tile of the category in wrapping rows. Lives as long as the
// market page, which clears and fills it for each category; GUI thread.
class CategoryPageWidget : public QWidget
{
    Q_OBJECT

public:
    // The header picture's height as a share of the page's width.
    static constexpr double kBannerHeightShare = 0.4;

    explicit CategoryPageWidget(QWidget *parent = nullptr);

    // Plain text, as the server sent it.
    void setTitle(QString text);
    // A header picture as wide as the page; without an address none shows.
    void setImage(QString url);
    void addItem(QWidget *tile);
    // No tile, no header picture, scrolled to the top.
    void clear();

    QLabel *titleLabel() const { return m_title; }
    QtMaterialFlatButton *backButton() const { return m_backButton; }
    BannerImage *banner() const { return m_banner; }
    CustomScrollArea *view() const { return m_view; }
    FlowLayout *tileLayout() const { return m_tileLayout; }

signals:
    void goBackPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void removeBanner();
    QSize bannerSizeForWidth() const;

    QLabel *m_title;
    QtMaterialFlatButton *m_backButton;
    QVBoxLayout *m_mainLayout;
    QVBoxLayout *m_topLayout;
    QHBoxLayout *m_header;
    BannerImage *m_banner = nullptr;
    FlowLayout *m_tileLayout;
    QWidget *m_tileArea;
    CustomScrollArea *m_view;
    QSize m_bannerSize{720, 288};
    IconViewer *m_arrowIcon;
    QSize m_tileSize;
};

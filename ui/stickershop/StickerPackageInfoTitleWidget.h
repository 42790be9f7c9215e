#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QtMaterialIconButton;

// The title row of the sticker package page: the package's title and the back arrow. Owned
// by the page; GUI thread.
class StickerPackageInfoTitleWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kBaseHeight = 50;

    explicit StickerPackageInfoTitleWidget(QWidget *parent = nullptr);

    // The title is the server's text, shown as plain text.
    void setTitle(const QString &title);
    void clearTitle();

    QLabel *title() const { return m_title; }
    QtMaterialIconButton *backButton() const { return m_backButton; }

signals:
    void backClicked();

private:
    QLabel *m_title;
    QtMaterialIconButton *m_backButton;
};

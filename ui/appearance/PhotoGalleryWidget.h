#pragma once

#include "kit/AbstractPopUp.h"

#include <QList>

class CustomScrollArea;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;

// A popup that lays pictures out in rows of three, evenly spread, under a "loading" text
// that goes once a row holds a second picture, with a close button. The base of the chat
// background gallery; owned by whoever makes it; GUI thread.
class PhotoGalleryWidget : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit PhotoGalleryWidget(QWidget *parent = nullptr);

    // Places one item in the grid: the last row, or a new one when that is full.
    void addImage(QWidget *item);
    QLabel *loadingLabel() const { return m_loadingLabel; }
    int rowCount() const { return m_rows.size(); }
    // The area the pictures scroll in.
    QWidget *viewport() const;

public slots:
    void closePressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void centreLoadingLabel();
    void fitRows();
    // The texts and fonts of the language in force: the theme's keeper makes the gallery at
    // start, before the language chosen is known.
    void retranslate();

    QVBoxLayout *m_mainLayout;
    QHBoxLayout *m_header;
    CustomScrollArea *m_scrollArea;
    QVBoxLayout *m_gridLayout;
    QWidget *m_grid;
    QList<QHBoxLayout *> m_rows;
    QtMaterialFlatButton *m_closeButton;
    QHBoxLayout *m_buttonLine;
    QLabel *m_loadingLabel;
    // A row that holds more layout items than this has its second picture.
    const int m_loadingThreshold = 3;
    // A leading spacer and three pictures, each followed by a spacer.
    const int m_rowCapacity = 7;
};

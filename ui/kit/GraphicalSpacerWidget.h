#pragma once

#include <QWidget>

// A thin full-width band with a soft shadow in its middle that separates sections of a
// page. Owned by its parent; GUI thread.
class GraphicalSpacerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GraphicalSpacerWidget(QWidget *parent);
    // height in pixels, not scaled.
    GraphicalSpacerWidget(int height, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

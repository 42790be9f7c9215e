#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QtMaterialIconButton;

// The bar that asks the user to pick the conversation to forward to; its close button ends
// the forward state. Owned by the side panel; GUI thread.
class ChooseRecipientWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChooseRecipientWidget(QWidget *parent = nullptr);

    QtMaterialIconButton *closeButton() const { return m_closeButton; }

signals:
    void exitForwardState();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QLabel *m_label;
    QtMaterialIconButton *m_closeButton;
};

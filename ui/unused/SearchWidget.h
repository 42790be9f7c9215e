#pragma once

#include "unused/PrototypeWidget.h"

class QLabel;
class QLineEdit;

// A search-box prototype: a line edit with a placeholder and a magnifier icon, as high as
// its font plus 10 pixels and at least 256 wide. No screen creates it (lists use
// `SearchBar`). GUI thread.
class SearchWidget : public PrototypeWidget
{
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 256;
    static constexpr int HeightOverFont = 10;

    explicit SearchWidget(QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QLabel *icon() const { return m_icon; }

protected:
    void changeEvent(QEvent *event) override;
    void layoutChildren() override;

private:
    void fitHeightToFont();

    QLabel *m_icon = nullptr;
    QLineEdit *m_edit = nullptr;
};

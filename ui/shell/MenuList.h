#pragma once

#include <QWidget>

class QVBoxLayout;

// The drawer's column of rows, top-aligned inside its scroll area. Owned by the drawer
// panel; GUI thread.
class MenuList : public QWidget
{
    Q_OBJECT
public:
    explicit MenuList(QWidget *parent = nullptr);

    // Appends the widget at the bottom of the column, taking it as a child.
    void append(QWidget *widget);

private:
    QVBoxLayout *m_layout = nullptr;
};

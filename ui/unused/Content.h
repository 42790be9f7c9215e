#pragma once

#include <QWidget>

// An empty content page, kept so the shell's class list is whole: the content panel shows
// chat windows directly and no screen builds one. GUI thread.
class Content : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

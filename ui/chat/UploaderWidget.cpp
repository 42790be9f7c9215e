/*
 * Passes the parent on; the request starts out default-constructed.
 */
#include "chat/UploaderWidget.h"

UploaderWidget::UploaderWidget(QWidget *parent)
    : QWidget(parent)
{
}

UploaderWidget::~UploaderWidget() = default;

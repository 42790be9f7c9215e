#pragma once

#include "unused/PrototypeWidget.h"

class HeaderUser;
class QLabel;

// A chat-header prototype: a `HeaderUser` with a sample avatar, name and member count, and
// two caption labels beside it; no higher than the `HeaderUser`. No screen creates it.
// GUI thread.
class HeaderContent : public PrototypeWidget
{
    Q_OBJECT

public:
    explicit HeaderContent(QWidget *parent = nullptr);

    HeaderUser *user() const { return m_user; }
    QLabel *caption(int index) const;

protected:
    void layoutChildren() override;

private:
    HeaderUser *m_user = nullptr;
    QLabel *m_captions[2] = {nullptr, nullptr};
};

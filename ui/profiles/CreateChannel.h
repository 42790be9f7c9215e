#pragma once

#include "model/command/Command.h"
#include "shell/AbstractPopUp.h"

#include <QVariant>

class ChannelIdAvailability;
class QLabel;

// The channel creation popup, opened from the drawer. For now it asks for the contacts a
// channel can be shared with and shows whether a chosen channel id is free; the naming,
// picture and id pages grow on it. A hidden child of the main window; GUI thread.
class CreateChannel : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit CreateChannel(QWidget *parent = nullptr);

    // Asks for the selectable contacts and returns to the first page.
    void reset();
    // The id check's answer: an error line when the id is taken, none when it is free.
    void setIdAvailability(const ChannelIdAvailability &availability);
    QString idError() const;

signals:
    void command(Command command, QVariant request);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_idError;
};

#pragma once

#include "model/command/Command.h"

#include <QList>
#include <QObject>
#include <QVariant>

// Takes commands of the command bus and gives answers: every answer climbs through the
// receivers' signal-to-signal links to the central manager and out to the interface.
// Children added here are Qt children, deleted with it. Lives on the core thread.
class CommandReceiver : public QObject
{
    Q_OBJECT

public:
    explicit CommandReceiver(QObject *parent = nullptr);

    // Hangs `child` under this receiver (its Qt parent becomes this one) and relays its
    // answers; adding the same child again changes nothing.
    void addReceiver(CommandReceiver *child);
    // Hands the command to every child in the order they were added, each with its own
    // copy of the payload.
    void passCommandToChildren(Command command, const QVariant &inputs);

signals:
    // The answer to a command, or an unasked notice; it carries its request's value.
    void commandResponse(Command command, QVariant output);

public slots:
    // The base drops the command without an answer.
    virtual void processCommand(Command command, QVariant inputs);

private:
    QList<CommandReceiver *> m_children;
};

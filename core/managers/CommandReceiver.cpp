/*
 * Builds a tree of receivers in which commands go down to the children and answers climb up by
 * linked signals.
 */
#include "managers/CommandReceiver.h"

CommandReceiver::CommandReceiver(QObject *parent)
    : QObject(parent)
{
}

void CommandReceiver::addReceiver(CommandReceiver *child)
{
    // Adding a child twice would link its signal twice and deliver each answer two times.
    if (!child || child == this || m_children.contains(child))
        return;
    child->setParent(this);
    connect(child, &CommandReceiver::commandResponse, this, &CommandReceiver::commandResponse);
    // A child deleted before its receiver must not be called afterwards.
    connect(child, &QObject::destroyed, this, [this, child] { m_children.removeAll(child); });
    m_children.append(child);
}

void CommandReceiver::passCommandToChildren(Command command, const QVariant &inputs)
{
    // A copy is walked, since a child's handler may add a receiver and so change m_children during
    // the loop.
    const QList<CommandReceiver *> children = m_children;
    for (CommandReceiver *child : children)
        child->processCommand(command, inputs);
}

void CommandReceiver::processCommand(Command command, QVariant inputs)
{
    Q_UNUSED(command);
    Q_UNUSED(inputs);
}

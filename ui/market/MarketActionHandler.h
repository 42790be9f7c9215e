#pragma once

#include "model/command/Command.h"

#include <QObject>
#include <QString>
#include <QVariant>

// The one place that turns a market element's action code and argument, as the server
// sent them, into an effect: a command towards the core or a web address opened by the
// desktop. Process-wide, created on first use and never deleted; GUI thread.
class MarketActionHandler : public QObject
{
    Q_OBJECT

public:
    static MarketActionHandler *instance();

    // "L" preview lookup, "OC" category page, "OU" web address, "OL" landing page, "J"
    // lookup; "NONE" and any other code (matched exactly) do nothing. "OU" opens only
    // http and https addresses.
    void doAction(const QString &action, const QString &actionData);

    // Whether a market element with this action reacts as clickable (hand cursor, ripple).
    static bool isClickable(const QString &action);

signals:
    void command(Command command, QVariant request);
    // The command bus's payload-less form; doAction never emits it.
    void command(Command command);
    // Just before the command of "OC" and "OL": the page covers itself until the answer.
    void showLoadingSign();

private:
    explicit MarketActionHandler(QObject *parent = nullptr);

    void openWebAddress(const QString &address);
};

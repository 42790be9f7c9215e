#pragma once

#include "market/MarketActionHandler.h"
#include "support/EnumNames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

// What the market tests share: pointer events sent straight to a widget, and a log of what
// the market's action handler did. Header only.
namespace MarketTest {

inline void mouse(QWidget *widget, QEvent::Type type, const QPoint &position)
{
    QMouseEvent event(type, position, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void hover(QWidget *widget, bool enter)
{
    QEvent event(enter ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// What the action handler did, in order: "sign", "<command> <argument>".
struct ActionLog : QObject {
    ActionLog()
    {
        MarketActionHandler *handler = MarketActionHandler::instance();
        connect(handler, &MarketActionHandler::showLoadingSign, this, [this] { lines << QStringLiteral("sign"); });
        connect(handler, qOverload<Command, QVariant>(&MarketActionHandler::command), this,
                [this](Command command, QVariant request) {
                    lines << EnumNames::command(command) + QLatin1Char(' ') + request.toString();
                });
    }
    QStringList lines;
};

} // namespace MarketTest

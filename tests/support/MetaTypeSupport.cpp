/*
 * Checks meta types from two sides: by looking a name up and making a value of its type, and by
 * passing QVariants from a worker thread to the calling one.
 */
#include "support/MetaTypeSupport.h"

#include <QMetaType>
#include <QObject>
#include <QTest>
#include <QThread>

namespace {

constexpr int DeliveryTimeoutMs = 5000;

class Sender : public QObject
{
    Q_OBJECT
signals:
    void sent(const QVariant &value);
};

} // namespace

namespace TestSupport {

bool isRegisteredAs(const QString &name)
{
    const int id = QMetaType::type(name.toLatin1());
    // An alias resolves to an id whose own name differs, and that counts as not registered under
    // `name`.
    if (id == QMetaType::UnknownType || QString::fromLatin1(QMetaType::typeName(id)) != name)
        return false;
    void *made = QMetaType::create(id);
    if (!made)
        return false;
    QMetaType::destroy(id, made);
    return true;
}

QList<QVariant> sendAcrossThreads(const QList<QVariant> &values)
{
    QThread worker;
    Sender sender;
    sender.moveToThread(&worker);
    QObject receiver;
    QList<QVariant> received;
    // With `receiver` as context the lambda runs on the calling thread, while `qWaitFor` turns its
    // event loop, so `received` needs no lock.
    QObject::connect(&sender, &Sender::sent, &receiver, [&received](const QVariant &value) {
        received.append(value);
    }, Qt::QueuedConnection);
    worker.start();
    // The sender lives on the worker, so this call is queued and the signals are emitted there.
    QMetaObject::invokeMethod(&sender, [&sender, values] {
        for (const QVariant &value : values)
            emit sender.sent(value);
    });
    // A late value shows as a shorter list, which the caller's comparison reports.
    static_cast<void>(QTest::qWaitFor([&] { return received.size() == values.size(); },
                                      DeliveryTimeoutMs));
    worker.quit();
    // The thread must have ended before `sender` and `worker` are destroyed here.
    worker.wait();
    return received;
}

} // namespace TestSupport

#include "MetaTypeSupport.moc"

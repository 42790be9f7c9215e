#include "network/NetworkStack.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QtConcurrent>

QFuture<void> NetworkStack::prepare()
{
    {
        // The bearer manager is process-wide and outlives the access manager that made it.
        QNetworkAccessManager bearerSetUp;
    }
    // Both are process-wide and guarded by Qt's own locks: any thread may set them up.
    return QtConcurrent::run([] {
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
    });
}

/*
 * Keeps the application name, version and organisation domain as file-local constants, so the
 * getters and apply() give the same values.
 */
#include "app/ApplicationIdentity.h"

#include <QCoreApplication>

namespace {

const QString kApplicationName = QStringLiteral("Kelvani+");
// KELVANI_VERSION must expand to a string literal, because QStringLiteral takes nothing else.
const QString kApplicationVersion = QStringLiteral(KELVANI_VERSION);
const QString kOrganizationDomain = QStringLiteral("com.kelvaniplus.desktop");

} // namespace

namespace ApplicationIdentity {

QString name()
{
    return kApplicationName;
}

QString version()
{
    return kApplicationVersion;
}

QString organizationDomain()
{
    return kOrganizationDomain;
}

void apply()
{
    QCoreApplication::setApplicationName(kApplicationName);
    QCoreApplication::setApplicationVersion(kApplicationVersion);
    QCoreApplication::setOrganizationDomain(kOrganizationDomain);
}

} // namespace ApplicationIdentity

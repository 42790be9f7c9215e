#pragma once

#include <QString>

// The names the process carries: Qt's application name and version, and the organisation
// domain. The data folder, the single-instance key and crash reports follow from them.
namespace ApplicationIdentity {

QString name();
QString version();
QString organizationDomain();

// Sets all three on the application; no organisation name, so the data folder is named
// after the application alone.
void apply();

} // namespace ApplicationIdentity

#pragma once

#include <QString>
#include <QStringList>

// Reads every `#include "…"` line of the sources under `core/` and `ui/` of a source tree
// and names those that point against the layer order. Used by tst_layers; stateless.
namespace LayerCheck {

// One line per include that goes against the order, "path:line: includes target (why)",
// paths relative to `root`; empty when every include points down or sideways in its folder.
QStringList violations(const QString &root);

} // namespace LayerCheck

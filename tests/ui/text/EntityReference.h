#pragma once

#include "text/TextEntity.h"

#include <QString>
#include <QVector>

// A slow, literal text entity parser for tests: every pass searches all patterns afresh from
// the current offset, every candidate runs the whole link-end scan and the local part is
// searched with its pattern over the whole stretch before the "@". The parser's shortcuts
// must give the same entities on any well-formed text.
QVector<TextEntity> referenceEntities(const QString &text, unsigned flags);

#pragma once

#include <QString>

// The updater's word that an extracted update program may replace an installed one: a
// small file beside the program ("<program>.verified") holding the program's SHA-256 and
// the executable it may replace. The updater writes it once it has verified the program;
// the exit path and the update relay act on nothing else. Stateless; any thread.
class UpdateMarker
{
public:
    static QString markerPath(const QString &program);
    // Records `program`'s current digest and the `target` it may replace.
    static bool write(const QString &program, const QString &target);
    // The executable the marker beside `program` names, when the marker exists, reads
    // and holds the program's current digest; empty otherwise.
    static QString verifiedTarget(const QString &program);
    static void remove(const QString &program);
};

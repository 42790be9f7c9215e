/*
 * Resets the status by assigning a default-constructed one, so a field added later is covered too.
 */
#include "model/file/FileMessageDownloadStatus.h"

void FileMessageDownloadStatus::clear()
{
    *this = FileMessageDownloadStatus();
}

#include "model/file/FileMetaTypes.h"

#include "model/file/FileMessageDownloadStatus.h"
#include "model/file/VideoFileInfo.h"

void registerFileMetaTypes()
{
    qRegisterMetaType<FileMessageDownloadStatus>("FileMessageDownloadStatus");
    qRegisterMetaType<VideoFileInfo>("VideoFileInfo");
}

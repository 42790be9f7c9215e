/*
 * Makes the file records known to Qt's meta-type system by name, so that queued connections can
 * copy them as signal arguments. Each text has to match the type's spelling in the signal
 * signatures, and the registration has to run before the first queued delivery that relies on it.
 */
#include "model/file/FileMetaTypes.h"

#include "model/file/FileMessageDownloadStatus.h"
#include "model/file/UploadExistApiResult.h"
#include "model/file/UploadFileInfo.h"
#include "model/file/UploadRequest.h"
#include "model/file/UploadResult.h"
#include "model/file/UploadSession.h"
#include "model/file/UploadStatus.h"
#include "model/file/VideoFileInfo.h"

void registerFileMetaTypes()
{
    qRegisterMetaType<FileMessageDownloadStatus>("FileMessageDownloadStatus");
    qRegisterMetaType<VideoFileInfo>("VideoFileInfo");
    qRegisterMetaType<UploadRequest>("UploadRequest");
    qRegisterMetaType<UploadFileInfo>("UploadFileInfo");
    qRegisterMetaType<UploadSessionRequest>("UploadSessionRequest");
    qRegisterMetaType<UploadSessionResponse>("UploadSessionResponse");
    qRegisterMetaType<UploadSession>("UploadSession");
    qRegisterMetaType<UploadStatus>("UploadStatus");
    qRegisterMetaType<UploadResult>("UploadResult");
    qRegisterMetaType<UploadExistApiResult>("UploadExistApiResult");
}

// A reply of the file server, read as every record the upload chain makes of one: the
// result keys, the session it opened, an upload's status, a stored file and an existence
// answer; what a record read must survive its own wire form.
#include "FuzzSupport.h"

#include "files/UploadApiBase.h"
#include "model/file/UploadExistApiResult.h"
#include "model/file/UploadSession.h"
#include "model/file/UploadStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonObject json;
    if (UploadApiBase::parseReply(Fuzz::bytes(data, size), json)) {
        int code = 0;
        QString message;
        UploadApiBase::decomposeResult(json, code, message);
    }
    Fuzz::drillAll<UploadSessionRequest, UploadSessionResponse, UploadSession, UploadResult,
                   UploadExistApiResult>(json);
    UploadStatus status;
    if (status.fromJson(json)) {
        Fuzz::require(!status.isEmpty() && status.getLength() > 0);
        UploadStatus again;
        Fuzz::require(again.fromJson(status.toJson()));
        Fuzz::require(again.getOffset() == status.getOffset()
                      && again.getLength() == status.getLength());
    }
    return 0;
}

/*
 * Reads a stored URL through the host table anew on each call.
 */
#include "model/file/FileServerUrl.h"

#include "model/file/FileServerHostTable.h"

QString FileServerUrl::rewritten() const
{
    return rewriteFileServerUrl(m_url);
}

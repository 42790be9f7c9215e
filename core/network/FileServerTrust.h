#pragma once

class QNetworkRequest;

// The trust of the requests that keep Qt's default (the file servers' uploads, every
// download): the system's roots, joined by the authorities the environment names
// (`ServiceEndpoints::fileServerAuthorityFiles`) for a private file server such as the local
// stack's. The pinned family and the chat connection set their own and are not touched.
// Process-wide; safe from any thread.
namespace FileServerTrust {

// With authorities named, puts them beside the system's roots on the request; without,
// leaves the request as it is. A file that cannot be read yet (made while the client
// starts) is read again at the next request, and refused with a warning meanwhile.
void apply(QNetworkRequest &request);

} // namespace FileServerTrust

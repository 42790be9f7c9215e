#pragma once

#include <QString>

// Random text of letters and digits for message ids, request ids, nonces and file names.
// Drawn from the process-wide, securely seeded generator, so values never repeat a
// sequence across runs or threads. A length of 0 or less gives the empty text.
QString randomString(int length);

// A fresh request id, as the web API and the file servers take it: the server-corrected time
// in milliseconds as decimal digits, then 7 random letters and digits.
QString generateRequestId();

#pragma once

// Registers, under their class names, the file records that travel in queued signals
// (the download status of a file message, the video probe's result, the upload
// records). Called once at start.
void registerFileMetaTypes();

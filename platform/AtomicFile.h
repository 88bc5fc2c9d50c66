#pragma once
#include <string>
#include <string_view>

namespace tavo {

// Replaces the file at `path` with `content` as one step: the bytes go to a
// new file in the same folder, are flushed to the disk, and only then take the
// name. On any failure the old file is left as it was and `error` (when
// given) says what went wrong.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error = nullptr);

// Reads a whole file of at most maxBytes; false (with the reason) when it
// cannot be read or is larger. Before reading anything it refuses what is not
// a regular file or is larger, so a FIFO or a device returns at once; errno
// then tells the kind: ENOENT, EISDIR, EINVAL (not a regular file), EFBIG.
// A symbolic link is read through.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& content, std::string* error = nullptr);

} // namespace tavo

#pragma once
#include "models/FileProblem.h"
#include "models/PosTableItem.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tavo {

// Checks a whole position table file against the drive's item count before
// anything is sent. Items the file does not list are left out (they are
// erased); a listed item needs 17 values (older files) or 23 and more (the
// rest ignored), each a whole number within its field, and jump targets
// inside the table. On success `items` has one entry per item of the drive:
// the record to write, or none for an item to erase.
std::optional<XFileProblem> CheckPosTableFile(std::string_view text, unsigned itemCount,
                                              std::vector<std::optional<PosTableItem>>& items);

} // namespace tavo

#pragma once
#include "models/ModelCatalogue.h"
#include "models/ScopeCsv.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// The 32 flag columns of a drive kind, bit 0 first. A name is the kind's own
// where only one bit carries it; a name that several bits share ("Reserved")
// gets the bit number after it ("Reserved bit5"), a bit without a name is
// "bit<N>", so that every column can be told apart and named.
std::vector<XScopeFlagColumn> ScopeFlagColumns(DriveKind kind);

// Every bit that a user's text names for the kind: one of its column names or
// its flag names, without regard to case, spaces, underscores or hyphens, or a
// bit number 0 to 31. More than one for a name that several bits share.
std::vector<unsigned> MatchScopeFlags(DriveKind kind, std::string_view text);

// The one bit that a user's text names; nullopt for none or several.
std::optional<unsigned> FindScopeFlag(DriveKind kind, std::string_view text);

} // namespace tavo

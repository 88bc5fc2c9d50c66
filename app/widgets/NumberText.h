#pragma once
#include <QString>

#include <cstdint>
#include <optional>

namespace tavo {

// The number rule of every value edit: the first `maxChars` characters are a
// number when a decimal floating-point parse takes all of them and there is
// at least one; the value is the integer of its leading part ("12.7" gives
// 12, "1e3" gives 1). No value for anything else ("", "-", "12a"). Only
// decimal forms count: no hexadecimal, "inf" or "nan", whatever the C library
// would take, and no locale's decimal comma.
std::optional<std::int64_t> ParseValueText(const QString& text, int maxChars);

} // namespace tavo

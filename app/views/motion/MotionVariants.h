#pragma once
#include <cstdint>
#include <span>

namespace tavo {

// One lamp label that differs from the SERVO form's.
struct XLampLabel {
    unsigned bit;
    const char* text;
};

// What the motion window of one model code shows differently: the origin
// methods it offers (list entry n = parameter 20 value n) and the lamp
// labels that differ from the SERVO form's. Texts are English; the window
// translates them in the context tavo::CViewMotion. The kind is the view
// variant's (app/kit/ViewVariants).
struct XMotionVariant {
    std::uint8_t modelCode;
    int originMethods; // the first this many of OriginMethodText
    std::span<const XLampLabel> lampLabels;
};

inline constexpr int kOriginMethodCount = 6;
inline constexpr unsigned kStatusLampCount = 32;

std::span<const XMotionVariant> MotionVariants();
// The row of the code; codes without one take the code-1 row.
const XMotionVariant& MotionVariantFor(std::uint8_t modelCode);
const char* OriginMethodText(int method);
// The label of lamp `bit` in the variant.
const char* StatusLampText(const XMotionVariant& variant, unsigned bit);
bool IsReservedLampText(const char* text);

} // namespace tavo

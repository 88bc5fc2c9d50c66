#pragma once
#include "app/kit/WindowKind.h"
#include "models/ModelCatalogue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace tavo {

class CChildView;

// Form of the axis parameter window for a model.
enum class AxisLayout { Servo, Step, Relaxis };

// The views that serve drives of one model code in the windows that have a
// view per model (motion test, axis parameter).
struct XViewVariant {
    std::uint8_t modelCode;
    const char* axisParamView;
    const char* motionView;
    DriveKind kind;
    AxisLayout layout;
};

std::span<const XViewVariant> ViewVariants();
// nullptr for a code without a row.
const XViewVariant* FindViewVariant(std::uint8_t modelCode);
// The row a drive of that code is served by: codes without one take the
// code-1 row, as the drive object itself is then built as that model.
const XViewVariant& ViewVariantFor(std::uint8_t modelCode);

// The view class of the kind for the variant; kinds without variants have
// their one view.
QString ViewClassOf(WindowKind kind, const XViewVariant& variant);
QString ViewClassFor(WindowKind kind, std::uint8_t modelCode);

// Makes every variant view of the kind known to the view registry, each
// created by `create` with its row.
void RegisterVariantViews(WindowKind kind, std::function<CChildView*(const XViewVariant&)> create);

} // namespace tavo

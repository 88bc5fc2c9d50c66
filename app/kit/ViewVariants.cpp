/*
 * Holds a fixed table of ten rows, each tying a model code to its axis-parameter and motion view
 * class names, drive kind and axis layout. Lookups scan the table by code, and ViewVariantFor
 * falls back to the first row for a code without a row. ViewClassOf picks the row's own view for
 * the AxisParam and Motion kinds and the kind's base view for any other kind. RegisterVariantViews
 * registers a creator under each row's class name.
 */
#include "app/kit/ViewVariants.h"

#include "app/kit/ViewRegistry.h"

#include <array>

namespace tavo {

namespace {

// The first row is the one for codes without a row of their own.
constexpr std::array<XViewVariant, 10> kVariants = {{
    {1, "CViewAxisParam", "CViewMotion", DriveKind::Servo, AxisLayout::Servo},
    {3, "CViewAxisParam9", "CViewMotion9", DriveKind::Servo, AxisLayout::Servo},
    {10, "CViewAxisParam3", "CViewMotion3", DriveKind::Relaxis, AxisLayout::Relaxis},
    {20, "CViewAxisParam2", "CViewMotion2", DriveKind::Step, AxisLayout::Step},
    {30, "CViewAxisParam4", "CViewMotion4", DriveKind::Servo, AxisLayout::Servo},
    {31, "CViewAxisParam10", "CViewMotion10", DriveKind::Servo, AxisLayout::Servo},
    {35, "CViewAxisParam5", "CViewMotion5", DriveKind::Servo, AxisLayout::Servo},
    {40, "CViewAxisParam6", "CViewMotion6", DriveKind::Step, AxisLayout::Step},
    {50, "CViewAxisParam7", "CViewMotion7", DriveKind::Servo, AxisLayout::Servo},
    {60, "CViewAxisParam8", "CViewMotion8", DriveKind::Step, AxisLayout::Step},
}};

} // namespace

std::span<const XViewVariant> ViewVariants()
{
    return kVariants;
}

const XViewVariant* FindViewVariant(std::uint8_t modelCode)
{
    for (const XViewVariant& v : kVariants)
        if (v.modelCode == modelCode)
            return &v;
    return nullptr;
}

const XViewVariant& ViewVariantFor(std::uint8_t modelCode)
{
    const XViewVariant* v = FindViewVariant(modelCode);
    // For example, code 2 has no row, so it gets the views of code 1.
    return v ? *v : kVariants.front();
}

QString ViewClassOf(WindowKind kind, const XViewVariant& variant)
{
    switch (kind) {
    case WindowKind::AxisParam:
        return QString::fromLatin1(variant.axisParamView);
    case WindowKind::Motion:
        return QString::fromLatin1(variant.motionView);
    default:
        // For other kinds every row gives the same name, so RegisterVariantViews registers that
        // name ten times and the creator for the last row (code 60) is the one kept.
        return QString::fromLatin1(KindInfo(kind).baseView);
    }
}

QString ViewClassFor(WindowKind kind, std::uint8_t modelCode)
{
    return ViewClassOf(kind, ViewVariantFor(modelCode));
}

void RegisterVariantViews(WindowKind kind, std::function<CChildView*(const XViewVariant&)> create)
{
    for (const XViewVariant& v : kVariants)
        RegisterViewClass(ViewClassOf(kind, v), [create, &v] { return create(v); });
}

} // namespace tavo

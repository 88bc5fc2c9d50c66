#pragma once
#include <QWidget>

namespace tavo {

// Widgets that show texts of the drive's definition files (parameter names,
// value texts, logic names) carry this mark: those texts are data in the
// file's language, not texts of the program that a translation covers.
inline constexpr char kDefinitionTextProperty[] = "tavoDefinitionText";

inline void MarkDefinitionText(QWidget* widget)
{
    widget->setProperty(kDefinitionTextProperty, true);
}

inline bool IsDefinitionText(const QWidget* widget)
{
    return widget->property(kDefinitionTextProperty).toBool();
}

} // namespace tavo

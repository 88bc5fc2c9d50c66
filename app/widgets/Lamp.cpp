/*
 * Keeps the lamp's lit state and loads a new picture only when SetLit is given a state different
 * from the one shown.
 */
#include "app/widgets/Lamp.h"

#include "app/widgets/AppIcons.h"

namespace tavo {

CLamp::CLamp(QWidget* parent) : QLabel(parent)
{
    setPixmap(LampPixmap(false));
    setAlignment(Qt::AlignCenter);
}

void CLamp::SetLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    setPixmap(LampPixmap(lit));
}

} // namespace tavo

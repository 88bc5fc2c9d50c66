#include "app/widgets/LampButton.h"

#include "app/widgets/AppIcons.h"

namespace tavo {

namespace {
constexpr int kLampPixels = 14;
}

CLampButton::CLampButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(kLampPixels, kLampPixels));
    ShowPicture(false);
    // The user's press changes the picture as well as the program's.
    connect(this, &QPushButton::toggled, this, &CLampButton::ShowPicture);
}

void CLampButton::SetLit(bool lit)
{
    if (lit != isChecked())
        setChecked(lit);
}

void CLampButton::ShowPicture(bool lit)
{
    setIcon(QIcon(LampPixmap(lit, kLampPixels)));
}

} // namespace tavo

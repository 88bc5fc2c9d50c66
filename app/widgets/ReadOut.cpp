/*
 * Sets up a sunken, right-aligned panel; autoFillBackground makes the palette's Window colour, the
 * read-out green, show behind the text.
 */
#include "app/widgets/ReadOut.h"

namespace tavo {

CReadOut::CReadOut(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kReadOutColour));
    setPalette(pal);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace tavo

#pragma once
#include <QPixmap>

namespace tavo {

// The picture beside the enable button: a SERVO motor with the servo on or
// off, or a STEP motor held (energised) or released.
QPixmap EnablePixmap(bool step, bool energised, int size = 48);

} // namespace tavo

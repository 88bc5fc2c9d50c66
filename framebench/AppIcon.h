#pragma once
#include <QIcon>

namespace tavo {

QIcon FramebenchIcon();

} // namespace tavo

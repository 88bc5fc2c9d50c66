#pragma once

namespace tavo {

// Makes every view class of the program known to the view registry; the main
// frame calls it once.
void RegisterShellViewClasses();

} // namespace tavo

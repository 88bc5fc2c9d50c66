#pragma once
#include <pybind11/pybind11.h>

namespace tavo::python {

// tavo._tavo.Simulator: simulated drives on a pseudo-terminal in this process.
void BindSimulator(pybind11::module_& m);

} // namespace tavo::python

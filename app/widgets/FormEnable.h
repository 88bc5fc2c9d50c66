#pragma once

class QWidget;

namespace tavo {

// Enables or disables every control of a form together; `keep` (its
// "Close") stays enabled either way.
void SetFormEnabled(QWidget* form, bool enabled, QWidget* keep);

} // namespace tavo

#pragma once
#include <QPushButton>

namespace tavo {

// A push-like check button whose picture is a status lamp: lit while the
// button is down, dark while it is up. The user presses it to switch a signal;
// the program sets its state from what the drive reports.
class CLampButton : public QPushButton {
    Q_OBJECT
public:
    explicit CLampButton(QWidget* parent = nullptr);

    bool IsLit() const { return isChecked(); }
    // Shows the state without reporting a click; the same state draws nothing.
    void SetLit(bool lit);

private:
    void ShowPicture(bool lit);
};

} // namespace tavo

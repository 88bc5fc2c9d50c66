#pragma once
#include <QLabel>

namespace tavo {

// A live value read from the drive, on the light green of every read-out.
class CReadOut : public QLabel {
    Q_OBJECT
public:
    static constexpr QRgb kReadOutColour = 0xFFD0F0D0; // RGB(208, 240, 208)

    explicit CReadOut(QWidget* parent = nullptr);
};

} // namespace tavo

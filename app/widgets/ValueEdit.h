#pragma once
#include <QLineEdit>

#include <cstdint>

namespace tavo {

class CParameterTarget;

// An edit standing for one drive parameter. Every change of its text that
// is a number in the parameter's range is written to the drive at once;
// anything else turns it light red and sends nothing.
class CValueEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr QRgb kInvalidColour = 0xFFFFDCDC; // RGB(255, 220, 220)
    static constexpr int kDefaultMaxChars = 11;

    explicit CValueEdit(QWidget* parent = nullptr);

    void Bind(CParameterTarget* target, std::uint32_t parameter);
    std::uint32_t Parameter() const { return m_parameter; }
    // How many characters of the text are read.
    void SetMaxChars(int chars) { m_maxChars = chars; }
    // No sign and no point can be typed.
    void SetDigitsOnly(bool digitsOnly);

    // A value read from the drive: checked like a typed one, never written.
    void ShowValue(std::int32_t value);
    bool IsInvalid() const { return m_invalid; }

signals:
    // A value passed the rule (written unless the window was updating).
    void ValueAccepted(std::int32_t value);

private:
    void OnTextChanged();
    void SetInvalid(bool invalid);

    CParameterTarget* m_target = nullptr;
    std::uint32_t m_parameter = 0;
    int m_maxChars = kDefaultMaxChars;
    bool m_showing = false;
    bool m_invalid = false;
    QPalette m_normalPalette;
};

} // namespace tavo

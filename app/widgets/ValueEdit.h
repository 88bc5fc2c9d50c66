#pragma once
#include <QLineEdit>

#include <cstdint>
#include <optional>

namespace tavo {

class CParameterTarget;

// An edit standing for one drive parameter. A typed text is written only
// when the edit is committed (Enter, Tab, focus leaving) and only when it is
// a whole number in the parameter's range; anything else stays light red and
// sends nothing. Esc puts back the value last shown or written.
class CValueEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr QRgb kInvalidColour = 0xFFFFDCDC; // RGB(255, 220, 220)
    static constexpr int kDefaultMaxChars = 11;

    explicit CValueEdit(QWidget* parent = nullptr);

    void Bind(CParameterTarget* target, std::uint32_t parameter);
    std::uint32_t Parameter() const { return m_parameter; }
    CParameterTarget* Target() const { return m_target; }
    int MaxChars() const { return m_maxChars; }
    // How many characters of the text are read.
    void SetMaxChars(int chars) { m_maxChars = chars; }
    // No sign and no point can be typed.
    void SetDigitsOnly(bool digitsOnly);

    // A value read from the drive: checked like a typed one, never written.
    void ShowValue(std::int32_t value);
    // The present text taken as shown: checked, accepted when good, never written.
    void ShowText();
    bool IsInvalid() const { return m_invalid; }
    // The text differs from the value last shown or written.
    bool IsModified() const { return text() != m_shownText; }
    // Writes a changed text that passes the rule; true when it did.
    bool Commit();
    // Puts back the value last shown or written; true when the text differed.
    bool Revert();

signals:
    // A value passed the rule (written unless the window was updating).
    void ValueAccepted(std::int32_t value);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<std::int32_t> Checked() const;
    void OnTextChanged();
    void SetInvalid(bool invalid);

    CParameterTarget* m_target = nullptr;
    std::uint32_t m_parameter = 0;
    int m_maxChars = kDefaultMaxChars;
    bool m_invalid = false;
    QString m_shownText;
    QPalette m_normalPalette;
};

} // namespace tavo

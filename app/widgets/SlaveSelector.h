#pragma once
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tavo {

// "Slave No" with the shown drive's number in a large bold font and the
// previous/next picture buttons. It only reports what the user chose; the
// window decides what that attaches.
class CSlaveSelector : public QWidget {
    Q_OBJECT
public:
    explicit CSlaveSelector(QWidget* parent = nullptr);

    // Writes the number without reporting it as chosen.
    void ShowSlave(std::uint8_t slave);
    // Writes the number as the user would: reported when it differs.
    void ChooseSlave(std::uint8_t slave);
    void SetReadOnly(bool readOnly);
    void SetStepEnabled(bool previous, bool next);

    QLineEdit* Edit() const { return m_edit; }
    QToolButton* PreviousButton() const { return m_prev; }
    QToolButton* NextButton() const { return m_next; }

    // The edit's text as a slave number: an unsigned number of which the low
    // eight bits count; none for text that is no number.
    static std::optional<std::uint8_t> SlaveOfText(const QString& text);

signals:
    void SlaveChosen(std::uint8_t slave);
    void PreviousClicked();
    void NextClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kSmallestLabelPixels = 12;
    void FitLabel();

    QLabel* m_label;
    QLineEdit* m_edit;
    QToolButton* m_prev;
    QToolButton* m_next;
    bool m_showing = false;
};

} // namespace tavo

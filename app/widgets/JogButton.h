#pragma once
#include <QPushButton>

namespace tavo {

// A button that runs something for as long as the left mouse button holds it
// down. The run ends whenever the hold ends: release anywhere on the screen,
// the button losing the focus, being hidden or disabled, its window being
// deactivated, or EndJog. Each run announces JogStarted once and JogEnded
// once. A click by keyboard starts nothing. A button disabled under the hold
// takes the focus back when it is enabled again.
class CJogButton : public QPushButton {
    Q_OBJECT
public:
    explicit CJogButton(QWidget* parent = nullptr);

    bool IsJogging() const { return m_jogging; }
    void EndJog();

signals:
    void JogStarted();
    void JogEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_jogging = false;
    bool m_refocus = false;
    QWidget* m_watchedWindow = nullptr;
};

} // namespace tavo

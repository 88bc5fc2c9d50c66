#pragma once
#include <QWidget>

#include <cstdint>

namespace tavo {

// What a child frame asks of the one view it hosts. The drive windows
// implement it; the frame forwards the main frame's calls to it.
class CChildView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The view class, by which a frame decides whether a view-select request
    // needs another view ("CViewMotion2").
    virtual QString ViewClass() const = 0;

    // Open request of the main frame with a port/slave pair (0 for none).
    virtual void OpenDrive(std::uint32_t portSlave) { (void)portSlave; }
    // Attach call after a view selection (motion test and axis parameter).
    virtual void AttachDrive(std::uint8_t port, std::uint8_t slave) { (void)port, (void)slave; }
    // Drive-removed: true when the view shows no drive or shows that slave,
    // and so its window must close.
    virtual bool ClosesForRemovedDrive(std::uint8_t slave) const
    {
        (void)slave;
        return true;
    }
    // The window is closing: drop every reference to the drive now, before the
    // drive object may be destroyed.
    virtual void DetachDrive() {}
    // Refresh notification: re-read the drive.
    virtual void Refresh(std::uint8_t slave) { (void)slave; }
    // The relayed notifications (parameter changed, I/O map and logic
    // changed, item written, servo state, follow item).
    virtual void Relay(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)
    {
        (void)code, (void)first, (void)second;
    }
    // Repeat test windows: stop the running test before the window closes.
    virtual void StopRepeatTest() {}

protected:
    // Asks the hosting frame (queued) to host the variant of that model code
    // for the drive; the frame then attaches the new view.
    void PostViewSelect(std::uint32_t portSlave, std::uint8_t modelCode);
};

} // namespace tavo

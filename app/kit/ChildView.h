#pragma once
#include <QWidget>

#include <cstdint>

namespace tavo {

// What a view may ask of the window that hosts it. The shell's child frame
// is the host; the kit only knows this much of it, so it never includes the
// shell.
class IViewHost {
public:
    virtual void PostViewSelect(std::uint32_t portSlave, std::uint8_t modelCode) = 0;
    // Closing for a lost drive or line, safe inside the view's own boxes.
    virtual void CloseWhenIdle() = 0;
    // The system close command.
    virtual void CloseHost() = 0;

protected:
    ~IViewHost() = default;
};

// What a child frame asks of the one view it hosts. The main frame decodes
// each notification once and makes these calls on the views of the kinds
// that take it; a view overrides the ones it cares about.
class CChildView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The view class, by which a frame decides whether a view-select request
    // needs another view ("CViewMotion2").
    virtual QString ViewClass() const = 0;

    // Open request of the main frame with a port/slave pair (0 for none).
    virtual void OpenDrive(std::uint32_t portSlave) { (void)portSlave; }
    // Whether the view shows that port/slave pair now.
    virtual bool ShowsDrive(std::uint32_t portSlave) const
    {
        (void)portSlave;
        return false;
    }
    // Attach call after a view selection (motion test and axis parameter).
    virtual void AttachDrive(std::uint8_t port, std::uint8_t slave) { (void)port, (void)slave; }
    // Drive-removed: a view that shows no drive or shows that slave closes
    // its window and answers true.
    virtual bool CloseForSlave(std::uint8_t slave);
    // The window is closing or its drive goes: drop every reference to the
    // drive now, before the drive object may be destroyed.
    virtual void DetachDrive() {}
    // Windows that run a test on their drive: stop it before the window closes.
    virtual void StopRunningTest() {}
    // Whether a test or table the window started is running on its drive.
    virtual bool IsTestRunning() const { return false; }
    // Whether the window still waits for what it shows.
    virtual bool IsLoading() const { return false; }

    // Relayed notifications.
    virtual void OnRefresh(std::uint8_t slave) { (void)slave; }
    virtual void OnParameterChanged(std::uint8_t slave, std::uint32_t parameter) { (void)slave, (void)parameter; }
    virtual void OnIOMapChanged(std::uint8_t slave, std::uint32_t pin) { (void)slave, (void)pin; }
    virtual void OnIOLogicChanged(std::uint8_t slave, std::uint32_t value) { (void)slave, (void)value; }
    virtual void OnItemWritten(std::uint8_t slave, std::uint32_t item) { (void)slave, (void)item; }
    virtual void OnServoState(std::uint8_t slave) { (void)slave; }
    virtual void OnFollowItem(std::uint32_t portSlave, std::uint32_t item) { (void)portSlave, (void)item; }

protected:
    // Asks the hosting frame (queued) to host the variant of that model code
    // for the drive; the frame then attaches the new view.
    void PostViewSelect(std::uint32_t portSlave, std::uint8_t modelCode);
    // The system close command to the hosting frame.
    void CloseFrame();
    // The hosting frame goes because its drive or line is lost; safe inside
    // this view's own boxes (see IViewHost::CloseWhenIdle).
    void CloseFrameWhenIdle();

private:
    IViewHost* Host() const;
};

} // namespace tavo

#pragma once
#include "app/kit/ChildView.h"
#include "app/kit/JogLinks.h"
#include "app/kit/ParamLoadWait.h"
#include "app/kit/ProgressDlg.h"
#include "app/kit/WindowKind.h"
#include "app/widgets/ParameterTarget.h"
#include "models/BoardInterface.h"

#include <QList>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QKeyEvent;

namespace tavo {

class CBoardInterface;
class CCommMaster;
class CProfile;
class CProgInterface;
class CJogButton;
class CCommPort;
class CSlaveSelector;

// What every drive window has in common: the port and drive it shows, found
// through the master; attaching with the model check of the variant kinds;
// the drive's window-attached indication; dropping the drive when it goes;
// the wait for the drive's parameters; the slave selector; enabling the form
// around "Close"; and the updating guard that keeps shown values from being
// written back. A drive window implements ShowDrive and, where it shows
// parameters, ShowParameter.
class CDriveView : public CChildView, public CParameterTarget {
    Q_OBJECT
public:
    explicit CDriveView(WindowKind kind, QWidget* parent = nullptr);
    ~CDriveView() override;

    WindowKind Kind() const { return m_kind; }
    CCommPort* Port() const { return m_port; }
    CBoardInterface* Drive() const { return m_drive; }
    std::uint8_t PortNo() const { return m_portNo; }
    bool IsLoading() const override { return m_loadWait.IsRunning(); }
    CParamLoadWait& LoadWait() { return m_loadWait; }

    // Calls of the main frame and the child frame.
    void OpenDrive(std::uint32_t portSlave) override;
    bool ShowsDrive(std::uint32_t portSlave) const override;
    void AttachDrive(std::uint8_t port, std::uint8_t slave) override;
    bool CloseForSlave(std::uint8_t slave) override;
    void DetachDrive() override;
    // The line is lost and being reconnected: the window lets go of its drive
    // (a held jog or a running test ends, nothing is sent again later), shows
    // nothing and remembers the slave and model it showed.
    void LetGoForReconnect();
    // The line is back: attaches the drive now at the remembered slave if it
    // is of the same model, and answers whether it did.
    bool ReattachDrive(std::uint8_t portNo);
    std::optional<std::uint8_t> LostSlave() const { return m_lostSlave; }
    const std::string& LostModelName() const { return m_lostModelName; }
    void OnRefresh(std::uint8_t slave) override;
    void OnParameterChanged(std::uint8_t slave, std::uint32_t parameter) override;

    // The value edits write through these.
    bool HasParameterTarget() const override { return m_drive != nullptr; }
    bool IsParameterValueValid(std::uint32_t parameter, std::int32_t value) const override;
    void SetParameter(std::uint32_t parameter, std::int32_t value) override;
    bool IsUpdating() const override { return m_updating; }

    // Re-reads the shown drive into the controls, or disables them when
    // there is nothing to show.
    void Reload();

    // Writes back the value the last change made through this window
    // replaced (Ctrl+Z); false when there is none for the shown drive.
    bool UndoLastChange();
    std::size_t UndoDepth() const { return m_history.size(); }
    // Whether the window can set its drive moving: Esc then stops it.
    virtual bool MovesDrive() const { return false; }
    // Esc in a window that moves its drive; the default ends its jogs and
    // sends the drive's stop.
    virtual void StopDrive();

signals:
    // The shown drive is about to be let go (another is shown, or none, or
    // the view goes): the dialogs that act on it stop here, while their stop
    // can still reach it.
    void LettingGoOfDrive();

protected:
    // Once the form is built: the selector (nullptr for none) and "Close".
    void UseKit(CSlaveSelector* selector, QAbstractButton* close);
    // A button that moves the shown drive at speed() in the direction (0
    // minus, 1 plus) while it is held. Every run ends with a stop, also when
    // the shown drive changes or goes and when the view closes.
    void UseJogButton(CJogButton* button, int direction, std::function<std::uint32_t()> speed);
    // Fills the controls from the drive's cache; runs with updating set, the
    // controls enabled.
    virtual void ShowDrive() = 0;
    // One parameter changed on the shown drive; runs with updating set.
    virtual void ShowParameter(std::uint32_t parameter) { (void)parameter; }
    // The drive's caches the window shows, in the order they load: on attach
    // the window waits for those not loaded yet. Without its parameters, when
    // it lists them, a window shows nothing.
    virtual QList<DriveCache> NeededCaches() const { return {DriveCache::Parameters}; }
    // Beside the read counter while the parameters load.
    virtual QString LoadProgressText() const;
    // For a refused file: the model it names beside the drive's, so that the
    // user sees whose file it is.
    static QString FileModelsText(const std::string& path, const std::string& driveModel);
    // Forgets one of the drive's caches and has the worker read it again.
    void ReloadFromDrive(DriveCache cache);
    // "Load from file" and "Save to file" of a window that moves one of the
    // drive's caches between the drive and a file.
    struct XFileFlow {
        QString filter; // of the file dialog
        QString suffix; // given to a saved name without one
        QString loadCaption;
        QString saveCaption;
        QString notThisKind; // a file that is not of this kind or not for this model
        CProgressDlg::Caption progressCaption = CProgressDlg::kCaptionLoading;
        // Loads the checked file into the drive behind the progress window.
        std::function<bool(CBoardInterface&, const std::string& path, CProgInterface* progress)> load;
        // Writes the file's body (the caller writes no header).
        std::function<void(const CBoardInterface&, CProfile&)> write;
        // When set and true once the file is chosen, nothing is done.
        std::function<bool()> busy;
    };
    enum class FileLoad { NothingSent, Failed, Loaded, DriveGone };
    // Asks for a file, checks that it is one for the shown drive and loads it;
    // every refusal and failure is told the user. Failed: the load ran and
    // stopped, so the drive may hold part of the file.
    FileLoad LoadFromFile(const XFileFlow& flow);
    // Asks for a name and saves the drive's cache there, atomically.
    void SaveToFile(const XFileFlow& flow);
    // After a load: says so when the file was too old to be checked whole.
    void TellFileWarning(const QString& caption, const QString& path);
    // A load wait ended (loaded or not); the default shows the drive again.
    virtual void LoadEnded() { Reload(); }
    // After a wait that ended without the I/O map (a line hiccup), asks the
    // worker again, at most a few times in a row; true when it did.
    bool RetryIOMapLoad();
    // Disabling also blanks the live read-outs and darkens the lamps: a
    // window never shows a value it is not receiving.
    void EnableControls(bool enable);
    // For the live views' status ticks: true while the shown drive answers;
    // otherwise the form is disabled (and blanked) and false.
    bool IsDriveLive();
    // After the form was enabled or disabled as a whole: controls that keep a
    // state of their own set it again here.
    virtual void ControlsEnabled(bool enable) { (void)enable; }
    bool AcceptsModel(std::uint8_t modelCode) const;
    void keyPressEvent(QKeyEvent* event) override;

    // Set while the view writes the drive's values into its controls.
    class CUpdating {
    public:
        explicit CUpdating(CDriveView& view) : m_view(view), m_was(view.m_updating) { view.m_updating = true; }
        ~CUpdating() { m_view.m_updating = m_was; }
        CUpdating(const CUpdating&) = delete;
        CUpdating& operator=(const CUpdating&) = delete;

    private:
        CDriveView& m_view;
        bool m_was;
    };

private:
    QList<DriveCache> MissingCaches() const;
    void StartLoad(const QList<DriveCache>& caches);
    void OnLoadWaitEnded();
    void DropDrive();
    void EndJogs();
    void SetDriveIndication(bool on);
    void OnSlaveChosen(std::uint8_t slave);
    void StepSlave(bool next);

    CCommMaster& m_master;
    const WindowKind m_kind;
    std::uint8_t m_portNo = 0;
    CCommPort* m_port = nullptr;
    CBoardInterface* m_drive = nullptr;
    bool m_indicationRaised = false;
    std::optional<std::uint8_t> m_lostSlave;
    std::uint8_t m_lostModel = 0;
    std::string m_lostModelName;
    int m_ioMapRetries = 0;
    bool m_updating = false;
    CSlaveSelector* m_selector = nullptr;
    QAbstractButton* m_close = nullptr;
    CParamLoadWait m_loadWait;
    CJogLinks m_jogs;
    // The writes of this window on its shown drive, the last at the back.
    struct XChange {
        std::uint32_t parameter;
        std::int32_t before;
        bool savedBefore;
        std::uint32_t romEpoch;
    };
    std::vector<XChange> m_history;
};

} // namespace tavo

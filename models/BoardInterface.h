#pragma once
#include "models/DefaultParam.h"
#include "models/FileProblem.h"
#include "models/IOInfo.h"
#include "models/ModelCatalogue.h"
#include "models/PosTableItem.h"
#include "platform/Event.h"
#include "protocol/BoardInfo.h"
#include "protocol/CommInterface.h"
#include "protocol/DriveNumbers.h"
#include "protocol/MainWindowLink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace tavo {

class CProfile;
class CProgInterface;
struct XPinFileSetting;

// Windows that follow a drive's live status: while one of them is attached the
// status update reads the full status instead of a keep-alive. Repeat test
// windows may be several on one drive; the others are one per program.
enum class DriveWindow { IOMonitor, Motion, Repeat, PosTable };

// Caches that the status update loads when asked to.
enum class DriveCache { Parameters, IOMap, PosTable };

// One parameter as the program last knew it on the drive.
struct ParamCacheEntry {
    std::uint32_t paramNo = 0;
    std::int32_t value = 0;     // the drive's RAM value as last read or written
    std::int32_t valueRead = 0; // the value of the last read
    std::uint32_t changed = 0;  // written by the program, not read back since
    std::uint32_t known = 0;    // value reflects the drive (read or written)
};

struct XFirmwareVersion {
    std::int32_t major = 0;
    std::int32_t minor = 0;
};

// Settings of the repeat test windows of this drive, kept between windows.
struct XRepeatSettings {
    std::int32_t position1 = 0;
    std::int32_t position2 = 10000;
    std::int32_t position3 = 20000;
    std::int32_t usePosition3 = 0;
    std::int32_t moveSpeed = 10000;
    std::int32_t delayTime = 0;
    std::int32_t repeatCount = 0;
    std::int32_t checkInposition = 0;
};

// What the repeated-move sequence reads live from its window and writes back.
// The window keeps these current while the sequence runs on another thread.
struct XSequenceArgs {
    const std::atomic<std::uint8_t>* positionCount = nullptr;
    std::span<const std::atomic<std::int32_t>> positions;
    const std::atomic<std::uint32_t>* speed = nullptr;
    const std::atomic<std::uint32_t>* delayMs = nullptr;
    const std::atomic<std::uint32_t>* repeatCount = nullptr; // 0 = endless
    const std::atomic<bool>* inPosition = nullptr;
    std::atomic<std::uint32_t>* cycle = nullptr;     // out: cycle number
    std::atomic<std::uint32_t>* startTime = nullptr; // out: tick of the first cycle
};

// The program's picture of one drive on one port. Windows act on the drive
// only through it; what they show is its cache. The status worker calls
// UpdateStatus; calls on the worker's thread neither log nor ask the user.
//
// Indications, counters and status values are atomics that any thread reads
// through the Get/Is calls; windows and scripts ask for loads, say when they
// watch the drive and set what they choose through the calls named so, each
// saying which thread may call it. The caches are plain: a loader fills them
// and then raises its loaded indication, which is what readers check first.
class CBoardInterface {
public:
    CBoardInterface(std::uint8_t slave, CCommInterface& comm, const XBoardInfo* info,
                    const CDefaultParam& params, const XModelInfo& model);
    virtual ~CBoardInterface();
    CBoardInterface(const CBoardInterface&) = delete;
    CBoardInterface& operator=(const CBoardInterface&) = delete;

    // Identity.
    virtual std::uint8_t GetModelCode() const = 0;
    virtual const char* GetModelName() const = 0;
    virtual const char* GetInfoText() const;
    virtual const XFirmwareVersion& GetFirmwareVersion() const { return m_firmwareVersion; }
    virtual void ResetState();
    DriveKind GetKind() const { return m_model.kind; }
    const XModelInfo& GetModelInfo() const { return m_model; }
    std::uint8_t GetSlaveNo() const { return m_slave; }
    std::uint8_t GetPortNo() const { return m_comm.GetPortNo(); }
    // False once the line is lost (the converter unplugged, the port closed).
    bool IsLineOpen() const { return m_comm.IsOpen(); }
    const char* GetAxisStatusBitName(unsigned bit) const { return GetAxisStatusName(m_model.kind, bit); }

    // Status worker.
    virtual std::uint8_t UpdateStatus();
    void SetWorkerThreadId(std::thread::id id) { m_workerThreadId.store(id); }
    std::thread::id GetWorkerThreadId() const { return m_workerThreadId.load(); }
    bool IsOnWorkerThread() const { return std::this_thread::get_id() == m_workerThreadId.load(); }
    // A load on the worker thread ends early, unfinished, once the worker is asked to stop.
    bool IsLoadGivenUp() const { return IsOnWorkerThread() && m_comm.IsWorkerStopRequested(); }

    // Parameters.
    virtual bool CheckHighSpeed(std::int32_t value) const { return IsParameterValueValid(param::MoveSpeed, value); }
    virtual bool CheckLowSpeed(std::int32_t value) const { return IsParameterValueValid(param::StartSpeed, value); }
    virtual bool CheckAccelTime(std::int32_t value) const { return IsParameterValueValid(param::AccelTime, value); }
    virtual bool CheckDecelTime(std::int32_t value) const { return IsParameterValueValid(param::DecelTime, value); }
    virtual bool LoadAllParameters();
    virtual bool ReadParameter(std::uint32_t param);
    virtual bool SetParameter(std::uint32_t param, std::int32_t value);
    virtual bool SaveAllParameters();
    virtual std::int32_t GetParameter(std::uint32_t param) const;
    virtual bool GetROMParameter(std::uint32_t param, std::int32_t& value);
    virtual std::uint8_t GetParameterCount() const { return m_params.GetCount(); }
    virtual const char* GetParameterValueText(std::uint32_t param, std::int32_t value) = 0;
    virtual bool IsParameterValueValid(std::uint32_t param, std::int32_t value) const;
    virtual std::int32_t GetOrgSearchSpeed() const { return GetParameter(param::OrgSearchSpeed); }
    virtual std::int32_t GetOrgSpeed() const { return GetParameter(param::OrgSpeed); }
    virtual std::int32_t GetOrgAccDecTime() const { return GetParameter(param::OrgAccDecTime); }
    const CParamItemInfo* GetParamItemInfo(std::uint32_t param) const { return m_params.GetItem(param); }
    const ParamCacheEntry* GetParamCacheEntry(std::uint32_t param) const;
    bool LoadParametersFromROM(CProgInterface* progress);

    // What was written into the drive's RAM since the last store to ROM, load
    // from ROM or connect: gone at the drive's next power cycle. Any thread
    // may ask; the generation moves on every change of these marks.
    bool IsParameterUnsaved(std::uint32_t param) const;
    std::uint32_t GetUnsavedParameterCount() const { return m_unsavedParams.load(); }
    bool IsIOMapUnsaved() const { return m_ioMapUnsaved.load(); }
    bool IsPosTableUnsaved() const { return m_tableUnsaved.load(); }
    bool HasUnsavedChanges() const { return GetUnsavedParameterCount() > 0 || IsIOMapUnsaved() || IsPosTableUnsaved(); }
    std::uint32_t GetUnsavedGeneration() const { return m_unsavedGeneration.load(); }
    // Counts the times RAM and ROM were made one (store, load, reset).
    std::uint32_t GetRomEpoch() const { return m_romEpoch.load(); }
    // Writes back a value a change replaced; `savedInRom` when that value is
    // the one in ROM, so that the parameter is no longer marked unsaved.
    bool RestoreParameter(std::uint32_t param, std::int32_t value, bool savedInRom);
    // The object of a drive found again after a reconnect takes over the
    // marks of the changes that the drive's RAM still holds.
    void CarryUnsavedParameter(std::uint32_t param) { MarkParameterUnsaved(param, true); }
    void CarryUnsavedIOMap() { MarkIOMapUnsaved(true); }
    void CarryUnsavedPosTable() { MarkPosTableUnsaved(true); }

    // What this object wrote to a pin of the assignment map (inputs first,
    // then outputs) and to items of the position table since they were last
    // stored to or loaded from ROM: the contents a restart of the drive loses.
    struct XIOPinSetting {
        std::uint32_t pinIndex = 0;
        std::uint32_t mask = 0;
        std::uint32_t level = 0;
        // The wire carries a level as 0 or 1.
        bool SameOnDrive(const XIOPinSetting& o) const
        {
            return pinIndex == o.pinIndex && mask == o.mask && (level != 0) == (o.level != 0);
        }
    };
    std::vector<XIOPinSetting> GetUnsavedIOPins() const;
    std::vector<std::pair<std::uint32_t, PosTableItem>> GetUnsavedPosItems() const;
    // What the drive holds now, the caches untouched; nullopt when it did not answer.
    std::optional<XIOPinSetting> ReadIOPinFromDrive(std::uint32_t pinIndex);
    std::optional<PosTableItem> ReadPosItemFromDrive(std::uint32_t item);
    // Writes a pin's setting (into the cache as well, the windows told); marked unsaved.
    bool WriteIOPin(const XIOPinSetting& setting);
    // Takes over a pin or item that the drive's RAM still holds after a reconnect.
    void CarryUnsavedIOPin(const XIOPinSetting& setting);
    void CarryUnsavedPosItem(std::uint32_t item, const PosTableItem& record);

    // Inputs, outputs and the assignment map.
    virtual bool SetIOInput(std::uint32_t onMask, std::uint32_t offMask);
    virtual bool GetIOInput(std::uint32_t& input);
    virtual bool SetIOOutput(std::uint32_t onMask, std::uint32_t offMask);
    virtual bool GetIOOutput(std::uint32_t& output);
    // The map's load also reads the parameters that hold the limit and origin
    // levels, unless the caller has just read every parameter itself.
    enum class LevelParams { Refresh, JustRead };
    virtual bool LoadIOAssignMap(LevelParams levels = LevelParams::Refresh);
    virtual bool ReadIOAssignMap(std::uint32_t pinIndex);
    virtual bool AssignInputLogic(std::uint32_t pin, std::uint32_t logic);
    virtual bool AssignOutputLogic(std::uint32_t pin, std::uint32_t logic);
    virtual bool SetInputPinLevel(std::uint32_t pin, std::uint32_t level) = 0;
    virtual bool SetOutputPinLevel(std::uint32_t pin, std::uint32_t level) = 0;
    virtual bool AssignInputLogicLevel(std::uint32_t pin, std::uint32_t logic, std::uint32_t level);
    virtual bool AssignOutputLogicLevel(std::uint32_t pin, std::uint32_t logic, std::uint32_t level);
    virtual std::uint32_t GetInputWord() const { return m_inputWord.load(); }
    virtual std::uint32_t GetOutputWord() const { return m_outputWord.load(); }
    virtual bool IOAssignMapReadROM();
    virtual bool IsUserOutput(std::uint32_t outputLogic) const;
    virtual std::uint32_t GetFixedInputDefaultLevel(std::uint32_t inputLogic) const;
    virtual std::uint32_t GetFixedOutputDefaultLevel(std::uint32_t) const { return 0; }
    CIOInfo& GetIOInfo() { return m_ioInfo; }
    const CIOInfo& GetIOInfo() const { return m_ioInfo; }

    // Positions and motion.
    virtual bool SetCommandPos(std::int32_t position);
    virtual bool SetActualPos(std::int32_t position);
    virtual bool ClearPosition();
    virtual bool MoveStop(bool wait);
    virtual bool EmergencyStop(bool wait);
    virtual bool MoveSingleAxisAbsPos(std::int32_t position, std::uint32_t speed, bool wait);
    virtual bool MoveSingleAxisIncPos(std::int32_t distance, std::uint32_t speed, bool wait);
    virtual bool MoveVelocity(std::uint32_t speed, int direction);
    virtual bool MoveToLimit(std::uint32_t speed, int direction, bool wait);
    virtual bool MoveOriginSingleAxis(bool wait);
    // Moves back and forth between positions on the caller's thread until the
    // repeat count is reached or StopSequence is called (from any thread).
    virtual void RunSequence(const XSequenceArgs& args);
    virtual void StopSequence();
    // Marks the sequence started before its thread runs, so that a stop that
    // comes before the thread reaches RunSequence is not lost.
    void ArmSequence();

    // Position table.
    virtual std::uint16_t GetPosTableCount() const { return m_itemCount; }
    virtual bool LoadPosTable();
    virtual bool ReadPosTableItem(std::uint32_t item);
    virtual bool PosTableWriteROM();
    virtual bool PosTableReadROM();
    virtual bool PosTableWriteItem(std::uint32_t item, const PosTableItem& record, bool notify);
    virtual bool PosTableRunItem(std::uint32_t item);
    virtual bool PosTableRunOneItem(int next, std::uint32_t item);
    virtual PosTableItem* GetPosTableItem(std::uint32_t item);
    const PosTableItem* GetPosTableItem(std::uint32_t item) const;

    // Files. The "Info" header is written by the caller
    // (models/ModelFileHeader.h); a load checks the file's frame
    // (models/DriveFileRead.h) and the Read* calls its model too. Saves return false when the file could not
    // be written (the old file stays). A load checks the whole file first and
    // sends nothing from a damaged one; GetFileProblem then says where and
    // why, as it names the value the drive refused.
    bool SaveParametersToFile(const std::string& path);
    bool LoadParametersFromFile(const std::string& path, CProgInterface* progress);
    bool SaveIOMapToFile(const std::string& path);
    bool LoadIOMapFromFile(const std::string& path, CProgInterface* progress);
    bool SavePosTableToFile(const std::string& path);
    bool LoadPosTableFromFile(const std::string& path, CProgInterface* progress);
    // The bodies of the three files, for a caller that writes header and body in one save.
    void WriteParametersTo(CProfile& profile) const;
    void WriteIOMapTo(CProfile& profile) const;
    void WritePosTableTo(CProfile& profile) const;
    const std::string& GetFileProblem() const { return m_fileProblem; }
    // After a load or read that succeeded: why the file could not be checked
    // whole (a file saved before the end mark), else empty.
    const std::string& GetFileWarning() const { return m_fileWarning; }
    // Read and check a whole file for this drive without sending anything:
    // false, with GetFileProblem saying why, when it is damaged or does not
    // fit the drive. The loads above check the same way.
    bool ReadParameterFile(const std::string& path, std::vector<std::int32_t>& values);
    bool ReadIOMapFile(const std::string& path, std::vector<XPinFileSetting>& pins);
    bool ReadPosTableFile(const std::string& path, std::vector<std::optional<PosTableItem>>& items);

    // Plain entry points for the progress dialog's worker.
    static bool DoIOAssignMapReadROM(CBoardInterface& b) { return b.IOAssignMapReadROM(); }
    static bool DoPosTableReadROM(CBoardInterface& b) { return b.PosTableReadROM(); }
    static bool DoSaveAllParameters(CBoardInterface& b) { return b.SaveAllParameters(); }
    static bool DoPosTableWriteROM(CBoardInterface& b) { return b.PosTableWriteROM(); }

    // False once the drive was lost or its line closed: every command fails
    // at once and nothing is sent.
    bool IsReachable() const { return m_comm.IsOpen() && !m_comm.IsSlaveGone(m_slave); }
    // The user's answer to a failed command; give up at once on the worker thread.
    CommandErrorAnswer ReportCommandError(const std::string& command, std::uint8_t code) const;

    // A window says when it starts and stops showing this drive; attach and
    // detach come in pairs.
    void AttachWindow(DriveWindow kind);
    void DetachWindow(DriveWindow kind);
    std::uint32_t GetAttachedWindowCount(DriveWindow kind) const;
    // Asks the status worker to load a cache on its next update; the cache's
    // loaded indication and counter show how far it came.
    void RequestLoad(DriveCache cache);
    bool IsLoadRequested(DriveCache cache) const;
    // Reads the full status into the cached status values now, for a caller
    // that is not a window (the status worker does so only while one is
    // attached). Returns the code of the exchange.
    std::uint8_t RequestFullStatus();

    // Caches. Any thread may ask; the loaded indication is raised only once
    // a load read the whole cache, the counter says how far the load under
    // way (or the last) came.
    bool IsLoaded(DriveCache cache) const;
    std::uint32_t GetLoadedCount(DriveCache cache) const;
    // The cache no longer counts as the drive's: the next load reads it
    // afresh. Called by the thread that then loads or asks for the load (a
    // window, tavoctl), never by the status worker.
    void ForgetCache(DriveCache cache);

    // The drive as the last status update read it. Any thread may read these;
    // the status worker (or a caller of RequestFullStatus) writes them.
    std::uint32_t GetAxisStatus() const { return m_axisStatus.load(); }
    std::int32_t GetCommandPos() const { return m_commandPos.load(); }
    std::int32_t GetActualPos() const { return m_actualPos.load(); }
    std::int32_t GetActualVel() const { return m_actualVel.load(); }
    std::int32_t GetPosError() const { return m_posError.load(); }
    // The position table item the drive runs or last ran.
    std::uint16_t GetCurrentItem() const { return m_currentItem.load(); }
    // Updates since the last exchange with the drive (a keep-alive every sixth).
    std::uint16_t GetKeepAliveCount() const { return m_keepAliveCount.load(); }

    // What is under way on the drive. Any thread may read these.
    // The status shows the axis moving.
    bool IsMotionInProgress() const { return m_motionInProgress.load(); }
    bool IsOrgSearchActive() const { return m_orgSearchActive.load(); }
    // A velocity move was sent and no stop since.
    bool IsVelocityMoveActive() const { return m_velocityMoveActive.load(); }
    // A repeated-move sequence (RunSequence) runs.
    bool IsMultiPosActive() const { return m_multiPosActive.load(); }
    // A stop was asked for since the last move was started.
    bool IsStopRequested() const { return m_stopRequest.load(); }
    bool IsTableRunning() const { return m_tableRunning.load(); }

    // Running the position table step by step: in single-step mode a run
    // starts one item and leaves the next pending, which the next run
    // continues. UI thread (or a script's thread); the status worker clears
    // the pending step when the table reports it done.
    bool IsSingleStepMode() const { return m_singleStepMode.load(); }
    bool IsSingleStepPending() const { return m_singleStepPending.load(); }
    // Leaving single-step mode forgets the pending step.
    void SetSingleStepMode(bool on);
    // The next run starts at the item it is given instead of continuing.
    void ForgetPendingStep() { m_singleStepPending = false; }

    // What the repeat test windows of this drive last used; kept while the
    // drive is connected. UI thread only: the repeat thread gets its values
    // through XSequenceArgs.
    const XRepeatSettings& GetRepeatSettings() const { return m_repeatSettings; }
    void SetRepeatSettings(const XRepeatSettings& settings) { m_repeatSettings = settings; }

    // Level changes and the parameters tied to I/O, by kind.
    struct XLevelLinks {
        bool servoOnInput;  // input logic 18 <-> parameter 10
        bool alarmOutput;   // output logic 3 <-> parameter 9 (when the parameter is written)
        bool runStopOutput; // output logic 4 <-> parameter 10
    };

    static constexpr std::size_t kLogTextSize = 512;
    static constexpr std::uint32_t kStopInputMask = LogicBit(inlogic::Stop) | LogicBit(inlogic::EStop);

protected:
    // Sends a command, logs each attempt and asks the user on failure until it
    // succeeds or the user gives up.
    template <class Send, class WriteLog>
    bool RunCommand(const char* name, Send&& send, WriteLog&& writeLog);
    // The same without a log line.
    template <class Send>
    bool RunQuiet(const char* name, Send&& send);

    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void Post(std::uint32_t code, std::uintptr_t second) const;
    int PortForLog() const { return m_comm.GetPortNo(); }

    bool SetInputPinLevelLinked(std::uint32_t pin, std::uint32_t level, const XLevelLinks& links);
    bool SetOutputPinLevelLinked(std::uint32_t pin, std::uint32_t level, const XLevelLinks& links);
    bool SetParameterLinked(std::uint32_t param, std::int32_t value, const XLevelLinks& links);
    void RefreshInputLogic(std::uint32_t logic);
    void RefreshOutputLogic(std::uint32_t logic);
    bool SetIOAssignMapLogged(std::uint32_t pinIndex, std::uint32_t mask, std::uint32_t level);

    bool IsItemInRange(std::uint32_t item) const { return item < GetPosTableCount() && item < m_itemCount; }

    CCommInterface& m_comm;
    const std::uint8_t m_slave;
    const XModelInfo& m_model;
    const CDefaultParam& m_params;

private:
    // Status values and indications: written by one thread, read by any.
    std::atomic<std::uint16_t> m_keepAliveCount{0};
    std::atomic<bool> m_paramLoaded{false};
    std::atomic<std::uint32_t> m_paramsRead{0};
    std::atomic<bool> m_ioMapLoaded{false};
    std::atomic<std::uint32_t> m_pinsRead{0};
    std::atomic<std::uint32_t> m_inputWord{0};
    std::atomic<std::uint32_t> m_outputWord{0};
    std::atomic<std::uint32_t> m_axisStatus{0};
    std::atomic<std::int32_t> m_commandPos{0};
    std::atomic<std::int32_t> m_actualPos{0};
    std::atomic<std::int32_t> m_actualVel{0};
    std::atomic<std::int32_t> m_posError{0};
    std::atomic<bool> m_orgSearchActive{false};
    std::atomic<bool> m_velocityMoveActive{false};
    std::atomic<bool> m_stopRequest{false};
    std::atomic<bool> m_multiPosActive{false};
    std::atomic<bool> m_motionInProgress{false};
    std::atomic<bool> m_tableRunning{false};
    std::atomic<bool> m_singleStepPending{false};
    std::atomic<bool> m_tableLoaded{false};
    std::atomic<std::uint32_t> m_itemsRead{0};
    std::atomic<std::uint16_t> m_currentItem{0};
    std::atomic<bool> m_singleStepMode{false};
    XRepeatSettings m_repeatSettings;

    // Reads a file for a load: bounded, its frame checked; false with
    // m_fileProblem, else m_fileWarning set for a file that is not checked
    // whole. The body is checked next, then IsFileCut: a damage in the body
    // is named before a count that does not fit.
    bool ReadFileFrame(const std::string& path, std::string& text);
    bool IsFileCut();
    std::optional<XFileProblem> m_fileCut;
    // The base write; `sent` tells whether the drive was asked at all.
    bool WriteParameter(std::uint32_t param, std::int32_t value, bool& sent);
    // After a write whose answer was lost or unreadable: 0 when the drive now
    // holds `value`, else the code to report.
    static constexpr int kReadBackAttempts = 3;
    static bool IsAnswerLost(std::uint8_t code);
    std::uint8_t ReadBackParameter(std::uint32_t param, std::int32_t value, std::uint8_t lostCode);
    // A write is not sent twice, but the drive may have taken it although its
    // answer went astray: `readBack` asks the drive (up to kReadBackAttempts
    // times) and says whether it holds what was written.
    std::uint8_t JudgeLostWrite(std::uint8_t lostCode, const std::function<std::uint8_t(bool& holds)>& readBack);
    void MarkParameterUnsaved(std::uint32_t param, bool unsaved);
    void MarkIOMapUnsaved(bool unsaved);
    void MarkPosTableUnsaved(bool unsaved);
    void RememberIOPin(const XIOPinSetting& setting);
    // After the drive changed a pin by itself: what the cache now holds.
    void RememberIOPinFromCache(std::uint32_t pinIndex);
    void ClearUnsavedParameters();
    // Reads a parameter that the drive changed along with a pin's level.
    void ReadLinkedParameter(std::uint32_t param);
    bool ReadIOAssignMapInto(std::uint32_t pinIndex, std::uint32_t& mask, std::uint8_t& level);
    bool LoadIOAssignSide(bool outputs);
    bool ReadPosItemRetrying(std::uint32_t item);
    bool LoadPosTableByBlocks();
    bool LoadPosTableByBitmap();
    bool AssignLogic(bool output, std::uint32_t pin, std::uint32_t logic, std::optional<std::uint32_t> level,
                     bool notify);

    std::atomic<bool>& LoadRequestFlag(DriveCache cache);
    bool IsWatched() const;
    bool IsLoadPending() const;

    // Sequence helpers: false ends the sequence.
    bool SequenceMove(std::int32_t position, std::uint32_t speed, bool waitEnd, bool inPosition);
    std::uint8_t WaitSequenceMotionEnd(bool inPosition);
    void SequenceWaitForMotionEnd(bool inPosition);
    void SequenceDwell(std::uint32_t delayMs);

    std::atomic<bool> m_loadParamRequest{false};
    std::atomic<bool> m_loadIOMapRequest{false};
    std::atomic<bool> m_loadTableRequest{false};
    std::atomic<bool> m_ioWindowAttached{false};
    std::atomic<bool> m_motionWindowAttached{false};
    std::atomic<std::uint32_t> m_repeatWindows{0};
    std::atomic<bool> m_posTableWindowAttached{false};

    CEvent m_wakeEvent{false, false};
    std::mutex m_sequenceLock; // orders the stop request against the start of a sequence
    bool m_sequenceArmed = false;
    XFirmwareVersion m_firmwareVersion;
    std::optional<std::string> m_infoText;
    std::atomic<std::thread::id> m_workerThreadId{};
    std::unique_ptr<ParamCacheEntry[]> m_paramCache;
    std::uint32_t m_paramCacheSize = 0;
    std::unique_ptr<std::atomic<bool>[]> m_paramUnsaved;
    std::atomic<std::uint32_t> m_unsavedParams{0};
    std::atomic<bool> m_ioMapUnsaved{false};
    std::atomic<bool> m_tableUnsaved{false};
    mutable std::mutex m_writtenLock; // the two below
    std::map<std::uint32_t, XIOPinSetting> m_ioPinsWritten;
    std::map<std::uint32_t, PosTableItem> m_itemsWritten;
    std::atomic<std::uint32_t> m_unsavedGeneration{0};
    std::atomic<std::uint32_t> m_romEpoch{0};
    CIOInfo m_ioInfo;
    std::unique_ptr<PosTableItem[]> m_posTable;
    std::uint16_t m_itemCount = 0;
    std::string m_fileProblem;
    std::string m_fileWarning;
};

// What a drive is busy with, in the order a window asks: a running table
// first, then a jog, then any other motion.
enum class MotionState : std::uint8_t {
    Idle,
    TableRunning,
    Jogging,      // a velocity move, and the status shows motion
    Moving,       // a move, origin search or repeated sequence
    VelocitySent, // a velocity move not stopped, but the status shows no motion
};
MotionState MotionStateOf(const CBoardInterface& drive);

template <class Send, class WriteLog>
bool CBoardInterface::RunCommand(const char* name, Send&& send, WriteLog&& writeLog)
{
    for (;;) {
        const std::uint8_t code = send();
        writeLog(code);
        if (code == 0)
            return true;
        if (ReportCommandError(name, code) != CommandErrorAnswer::Retry)
            return false;
    }
}

template <class Send>
bool CBoardInterface::RunQuiet(const char* name, Send&& send)
{
    for (;;) {
        const std::uint8_t code = send();
        if (code == 0)
            return true;
        if (ReportCommandError(name, code) != CommandErrorAnswer::Retry)
            return false;
    }
}

} // namespace tavo

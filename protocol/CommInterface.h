#pragma once
#include "link/Rs232CB.h"
#include "protocol/FrameTypes.h"
#include "protocol/ReturnCodes.h"

#include <cstdint>

namespace tavo {

// One operation per drive command: lays out the request, sends it with the
// command's time-out and quiet flag, and unpacks the answer. Keeps no state of
// its own. Every operation returns the exchange's return code; single values
// are written only when it is 0.
class CCommInterface : public CRs232CB {
public:
    // Answer of DoCmdGetFullStatus.
    struct XFullStatus {
        std::uint32_t inputStatus = 0;
        std::uint32_t outputStatus = 0;
        std::uint32_t axisStatus = 0;
        std::int32_t commandPos = 0;
        std::int32_t actualPos = 0;
        std::int32_t posError = 0;
        std::int32_t actualVel = 0;
        std::uint16_t runningItem = 0;
    };

    CCommInterface();
    ~CCommInterface() override;

    bool Open(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t byteSize, std::uint8_t parity,
              std::uint8_t stopBits);

    // Information. `text` is cleared first and receives at most
    // min(textSize, 248) characters; it ends with a zero byte only when the
    // text is shorter than the buffer.
    std::uint8_t DoCmdGetBoardInfo(std::uint8_t slave, std::uint8_t& modelNo, char* text,
                                   std::uint32_t textSize);
    std::uint8_t DoCmdGetMotorInfo(std::uint8_t slave, std::uint8_t& motorNo, char* text,
                                   std::uint32_t textSize);
    std::uint8_t DoCmdGetBaseResolution(std::uint8_t slave, std::uint16_t& value);
    std::uint8_t DoCmdGetFirmwareType(std::uint8_t slave, std::uint8_t& type);
    std::uint8_t DoCmdCheckAlive(std::uint8_t slave, std::uint32_t timeoutMs);

    // STEP models. The drive sends exactly min(size, 247) version bytes.
    std::uint8_t DoCmdSTEPGetCurrent(std::uint8_t slave, std::uint8_t selector, std::uint16_t& value);
    std::uint8_t DoCmdSTEPSetCurrent(std::uint8_t slave, std::uint16_t value);
    std::uint8_t DoCmdSTEPVersion(std::uint8_t slave, char* text, std::uint32_t size);
    std::uint8_t DoCmdSTEPGetMotorDB(std::uint8_t slave, std::uint8_t* block /* kMotorDBSize */);
    std::uint8_t DoCmdSTEPSetMotorDB(std::uint8_t slave, std::uint8_t selector);

    // Parameters.
    std::uint8_t DRV_SaveAllParameters(std::uint8_t slave);
    std::uint8_t DRV_GetROMParameter(std::uint8_t slave, std::uint8_t param, std::int32_t& value);
    std::uint8_t DRV_SetParameter(std::uint8_t slave, std::uint8_t param, std::int32_t value);
    std::uint8_t DRV_GetParameter(std::uint8_t slave, std::uint8_t param, std::int32_t& value);

    // Inputs, outputs and their assignment. Flags go on the wire as 0 or 1.
    std::uint8_t DRV_SetIOOutput(std::uint8_t slave, std::uint32_t onMask, std::uint32_t offMask);
    std::uint8_t DRV_SetIOInput(std::uint8_t slave, std::uint32_t onMask, std::uint32_t offMask);
    std::uint8_t DRV_GetIOInput(std::uint8_t slave, std::uint32_t& input);
    std::uint8_t DRV_GetIOOutput(std::uint8_t slave, std::uint32_t& output);
    std::uint8_t DRV_SetIOAssignMap(std::uint8_t slave, std::uint8_t pin, std::uint32_t mask, int level);
    std::uint8_t DRV_GetIOAssignMap(std::uint8_t slave, std::uint8_t pin, std::uint32_t& mask,
                                    std::uint8_t& level);
    std::uint8_t DRV_IOAssignMapReadROM(std::uint8_t slave);

    // Servo and alarms.
    std::uint8_t DRV_ServoEnable(std::uint8_t slave, int enable);
    std::uint8_t DRV_ServoAlarmReset(std::uint8_t slave);
    std::uint8_t DRV_StepAlarmReset(std::uint8_t slave, int flag);

    // Motion. With `wait` set and the command answered with 0, the operation
    // returns only when the drive reports the motion (origin search) finished.
    // Direction: non-zero toward plus.
    std::uint8_t DRV_MoveStop(std::uint8_t slave, bool wait);
    std::uint8_t DRV_EmergencyStop(std::uint8_t slave, bool wait);
    std::uint8_t DRV_MoveOriginSingleAxis(std::uint8_t slave, bool wait);
    std::uint8_t DRV_MoveSingleAxisAbsPos(std::uint8_t slave, std::int32_t position,
                                          std::uint32_t velocity, bool wait);
    std::uint8_t DRV_MoveSingleAxisIncPos(std::uint8_t slave, std::int32_t distance,
                                          std::uint32_t velocity, bool wait);
    std::uint8_t DRV_MoveToLimit(std::uint8_t slave, std::uint32_t velocity, int direction, bool wait);
    std::uint8_t DRV_MoveVelocity(std::uint8_t slave, std::uint32_t velocity, int direction);

    // Waits on DRV_GetAxisStatus without a time limit; 3 for slave 16 and up.
    // In-position mode also waits for the in-position bit once motion is over.
    std::uint8_t WaitMotionEnd(std::uint8_t slave, bool inPosition);
    std::uint8_t WaitOriginEnd(std::uint8_t slave);

    // Status and positions.
    std::uint8_t DRV_GetAxisStatus(std::uint8_t slave, std::uint32_t& status);
    std::uint8_t DoCmdGetFullStatus(std::uint8_t slave, XFullStatus& status);
    std::uint8_t DRV_SetCommandPos(std::uint8_t slave, std::int32_t position);
    std::uint8_t DRV_SetActualPos(std::uint8_t slave, std::int32_t position);
    std::uint8_t DRV_ClearPosition(std::uint8_t slave);

    // Position table. Records and bitmaps are received into the caller's
    // buffer, zero unless an answer was accepted.
    std::uint8_t DRV_PosTableReadItem(std::uint8_t slave, std::uint16_t item,
                                      std::uint8_t* record /* kPosTableItemSize */);
    std::uint8_t DRV_PosTableWriteItem(std::uint8_t slave, std::uint16_t item,
                                       const std::uint8_t* record /* kPosTableItemSize */);
    std::uint8_t DRV_PosTableReadROM(std::uint8_t slave);
    std::uint8_t DRV_PosTableWriteROM(std::uint8_t slave);
    std::uint8_t DRV_PosTableRunItem(std::uint8_t slave, std::uint16_t item);
    std::uint8_t DRV_PosTableRunOneItem(std::uint8_t slave, int next, std::uint16_t item);
    std::uint8_t DoCmdPosTableIsData(std::uint8_t slave, std::uint8_t* bitmap /* kPosTableIsDataSize */);
    std::uint8_t DoCmdPosTableIsDataEx(std::uint8_t slave, std::uint32_t block,
                                       std::uint8_t* bitmap /* kPosTableIsDataExSize */);
    std::uint8_t DoCmdPosTableStepState(std::uint8_t slave, std::uint8_t& state);

    // Whether a drive whose exchange ended with `code` has failed `limit`
    // attempts in a row, unanswered and damaged alike. When most of them got
    // damaged answers, the main window is told so (posted: the status worker
    // never waits for it).
    bool IsLostToFailures(std::uint8_t slave, std::uint8_t code, std::uint8_t limit);

    // Whether the port's status worker is asked to end: loads it runs give up
    // between two exchanges.
    virtual bool IsWorkerStopRequested() const { return false; }
    // Asks the status worker to poll now rather than at its next cycle.
    virtual void WakeWorker() {}

private:
    std::uint8_t GetInfoText(std::uint8_t slave, std::uint8_t frameType, std::uint8_t& number,
                             char* text, std::uint32_t textSize);
    std::uint8_t WaitAxisStatus(std::uint8_t slave, std::uint32_t busyMask, bool inPosition);
    std::uint8_t SendMotion(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                            std::uint32_t length, bool wait);
};

// True when item `item` is marked in an occupancy bitmap (bit item mod 8 of
// byte item div 8); items past the bitmap are not marked.
bool IsItemMarked(const std::uint8_t* bitmap, std::uint32_t bitmapSize, std::uint32_t item);

} // namespace tavo

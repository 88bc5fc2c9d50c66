/*
 * Answers one request to a simulated drive. Handle looks the frame type up in a table of request
 * shapes, refuses types the drive kind lacks and requests of the wrong length, brings the drive up
 * to the present, runs the matching case of Dispatch and pads error answers to the success length.
 * Dispatch decodes arguments from the raw bytes with the wire helpers and hands most of the work
 * to CSimDrive, passing its status codes straight into the answer. The length check in Handle is
 * what lets each Dispatch case read its arguments from in without further bounds checks.
 */
#include "sim/SimCommandSet.h"

#include "protocol/FrameTypes.h"
#include "protocol/WireBytes.h"
#include "sim/SimDrive.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tavo::sim {

namespace {
namespace ft = frametype;

// Which drive kinds accept a command: All for any kind, Servo where HasServo holds, Step for every
// kind without a servo.
enum class Needs { All, Servo, Step };

// One row per accepted frame type: the request must be exactly requestLength bytes, and
// responseLength sets how many zero bytes an error answer is padded to.
struct CommandShape {
    std::uint8_t frameType;
    std::size_t requestLength;
    std::size_t responseLength; // of a success; error answers carry as many zeros
    Needs needs;
};

// A frame type missing from this table is answered as unknown before Dispatch is reached, even if
// Dispatch has a case for it.
constexpr CommandShape kShapes[] = {
    {ft::GetBoardInfo, 0, 1, Needs::All},
    {ft::GetMotorInfo, 0, 1, Needs::All},
    {ft::GetBaseResolution, 0, 2, Needs::All},
    {ft::GetFirmwareType, 0, 1, Needs::All},
    {ft::STEPGetCurrent, 1, 2, Needs::Step},
    {ft::STEPSetCurrent, 2, 0, Needs::Step},
    {ft::STEPVersion, 0, kSTEPVersionMax, Needs::Step},
    {ft::STEPGetMotorDB, 0, kMotorDBSize, Needs::Step},
    {ft::STEPSetMotorDB, 1, 0, Needs::Step},
    {ft::SaveAllParameters, 0, 0, Needs::All},
    {ft::GetROMParameter, 1, 4, Needs::All},
    {ft::SetParameter, 5, 0, Needs::All},
    {ft::GetParameter, 1, 4, Needs::All},
    {ft::SetIOOutput, 8, 0, Needs::All},
    {ft::SetIOInput, 8, 0, Needs::All},
    {ft::GetIOInput, 0, 4, Needs::All},
    {ft::GetIOOutput, 0, 4, Needs::All},
    {ft::SetIOAssignMap, 6, 0, Needs::All},
    {ft::GetIOAssignMap, 1, 5, Needs::All},
    {ft::IOAssignMapReadROM, 0, 1, Needs::All},
    {ft::ServoEnable, 1, 0, Needs::Servo},
    {ft::ServoAlarmReset, 0, 0, Needs::Servo},
    {ft::StepAlarmReset, 1, 0, Needs::Step},
    {ft::MoveStop, 0, 0, Needs::All},
    {ft::EmergencyStop, 0, 0, Needs::All},
    {ft::MoveOriginSingleAxis, 0, 0, Needs::All},
    {ft::MoveSingleAxisAbsPos, 8, 0, Needs::All},
    {ft::MoveSingleAxisIncPos, 8, 0, Needs::All},
    {ft::MoveToLimit, 5, 0, Needs::All},
    {ft::MoveVelocity, 5, 0, Needs::All},
    {ft::GetAxisStatus, 0, 4, Needs::All},
    {ft::GetFullStatus, 0, kFullStatusSize, Needs::All},
    {ft::SetCommandPos, 4, 0, Needs::All},
    {ft::CheckAlive, 0, 4, Needs::All},
    {ft::SetActualPos, 4, 0, Needs::All},
    {ft::ClearPosition, 0, 0, Needs::All},
    {ft::PosTableReadItem, 2, kPosTableItemSize, Needs::All},
    {ft::PosTableWriteItem, 2 + kPosTableItemSize, 1, Needs::All},
    {ft::PosTableReadROM, 0, 1, Needs::All},
    {ft::PosTableWriteROM, 0, 1, Needs::All},
    {ft::PosTableRunItem, 2, 0, Needs::All},
    {ft::PosTableIsData, 0, kPosTableIsDataSize, Needs::All},
    {ft::PosTableRunOneItem, 3, 0, Needs::All},
    {ft::PosTableStepState, 0, 1, Needs::All},
    {ft::PosTableIsDataEx, 4, kPosTableIsDataExSize, Needs::All},
};

// Linear scan returning the first matching row; null marks an unknown frame type.
const CommandShape* FindShape(std::uint8_t frameType)
{
    for (const auto& s : kShapes)
        if (s.frameType == frameType)
            return &s;
    return nullptr;
}

std::vector<std::uint8_t> U16(std::uint16_t v)
{
    std::vector<std::uint8_t> d(2);
    PutU16(d.data(), v);
    return d;
}

std::vector<std::uint8_t> U32(std::uint32_t v)
{
    std::vector<std::uint8_t> d(4);
    PutU32(d.data(), v);
    return d;
}

// Answer of one number byte followed by at most kInfoTextMax text bytes with no terminator; longer
// text is cut.
std::vector<std::uint8_t> NumberAndText(std::uint8_t number, const std::string& text)
{
    std::size_t n = std::min<std::size_t>(text.size(), kInfoTextMax);
    std::vector<std::uint8_t> d(1 + n);
    d[0] = number;
    if (n)
        std::memcpy(d.data() + 1, text.data(), n);
    return d;
}

// Motor data block of a STEP drive: a recognisable pattern of its motor and
// the block chosen.
std::vector<std::uint8_t> MotorBlock(const CSimDrive& drive, std::uint8_t selector)
{
    // Byte 0 is the motor number, byte 1 the selector, and each later byte i is i*7 + selector cut
    // to 8 bits; e.g. selector 3 gives byte 2 = 17 and byte 40 = 283 - 256 = 27.
    std::vector<std::uint8_t> d(kMotorDBSize);
    d[0] = drive.Model().motorNo;
    d[1] = selector;
    for (std::size_t i = 2; i < d.size(); ++i)
        d[i] = static_cast<std::uint8_t>(i * 7 + selector);
    return d;
}

SimAnswer Ok(std::vector<std::uint8_t> data = {})
{
    return {status::Ok, std::move(data)};
}

// in holds exactly the shape's requestLength bytes, checked by Handle; cases that forward to the
// drive return its status with no data and leave any padding to Handle.
SimAnswer Dispatch(CSimDrive& drive, std::uint8_t frameType, const std::uint8_t* in)
{
    const SimModel& model = drive.Model();
    const SimDriveOptions& opt = drive.Options();
    switch (frameType) {
    case ft::GetBoardInfo:
        // reportedModel, when set, replaces the model code, and an empty infoText option falls
        // back to the model's text.
        return Ok(NumberAndText(opt.reportedModel.value_or(model.code),
                                opt.infoText.empty() ? std::string(model.infoText) : opt.infoText));
    case ft::GetMotorInfo:
        return Ok(NumberAndText(model.motorNo, model.motorText));
    case ft::GetBaseResolution:
        return Ok(U16(model.baseResolution));
    case ft::GetFirmwareType:
        // With refuseFirmwareType the drive answers this command as though it did not know it.
        if (opt.refuseFirmwareType)
            return {status::FrameTypeError, {}};
        return Ok({opt.firmwareType});
    case ft::STEPGetCurrent:
        // Only current slots 0 and 1 can be read, while STEPSetCurrent writes slot 0 alone.
        if (in[0] >= 2)
            return {status::DataError, {}};
        return Ok(U16(drive.Step().currents[in[0]]));
    case ft::STEPSetCurrent:
        drive.Step().currents[0] = GetU16(in);
        return Ok();
    case ft::STEPVersion: {
        std::vector<std::uint8_t> d(kSTEPVersionMax, 0);
        // A null stepVersion yields an all-zero block; longer text is cut to kSTEPVersionMax and
        // shorter text is zero-padded.
        std::string text = model.stepVersion ? model.stepVersion : "";
        std::copy_n(text.begin(), std::min<std::size_t>(text.size(), d.size()), d.begin());
        return Ok(std::move(d));
    }
    case ft::STEPGetMotorDB:
        return Ok(MotorBlock(drive, drive.Step().motorDbSelector));
    case ft::STEPSetMotorDB:
        // Selectors 0 to 15 are accepted.
        if (in[0] >= 16)
            return {status::DataError, {}};
        drive.Step().motorDbSelector = in[0];
        return Ok();
    case ft::SaveAllParameters:
        drive.SaveAllToRom();
        return Ok();
    case ft::GetROMParameter:
    case ft::GetParameter:
        if (!drive.Params().Has(in[0]))
            return {status::DataError, {}};
        // Both parameter reads share this case; a signed value goes out as its two's complement
        // bits, so -1 is sent as 0xFFFFFFFF.
        return Ok(U32(static_cast<std::uint32_t>(frameType == ft::GetParameter ? drive.Params().Get(in[0])
                                                                               : drive.Params().GetRom(in[0]))));
    case ft::SetParameter:
        return {drive.SetParameter(in[0], GetI32(in + 1)), {}};
    case ft::SetIOOutput:
        // The first word turns outputs on and the second turns them off; a bit in both ends up
        // off.
        drive.SetUserOutputs(GetU32(in), GetU32(in + 4));
        return Ok();
    case ft::SetIOInput:
        drive.SetVirtualInputs(GetU32(in), GetU32(in + 4));
        return Ok();
    case ft::GetIOInput:
        return Ok(U32(drive.InputWord()));
    case ft::GetIOOutput:
        return Ok(U32(drive.OutputWord()));
    case ft::SetIOAssignMap:
        // Request layout: pin index byte, four-byte mask, then the level byte at offset 5.
        return {drive.SetIoMap(in[0], GetU32(in + 1), in[5]), {}};
    case ft::GetIOAssignMap: {
        // An empty result means the index is outside the map.
        auto pin = drive.IoMap().Get(in[0]);
        if (!pin)
            return {status::DataError, {}};
        auto d = U32(pin->mask);
        d.push_back(pin->level);
        return Ok(std::move(d));
    }
    case ft::IOAssignMapReadROM:
        drive.ReloadIoMapFromRom();
        // The single zero byte matches this command's response length of 1.
        return Ok({0});
    case ft::ServoEnable:
        return {drive.ServoEnable(in[0] != 0), {}};
    case ft::ServoAlarmReset:
        return {drive.ServoAlarmReset(), {}};
    case ft::StepAlarmReset:
        return {drive.StepAlarmReset(in[0] != 0), {}};
    case ft::MoveStop:
        return {drive.MoveStop(), {}};
    case ft::EmergencyStop:
        return {drive.EmergencyStop(), {}};
    case ft::MoveOriginSingleAxis:
        return {drive.MoveOrigin(), {}};
    case ft::MoveSingleAxisAbsPos:
        // Request layout: signed 32-bit position or distance, then the 32-bit speed.
        return {drive.MoveAbs(GetI32(in), GetU32(in + 4)), {}};
    case ft::MoveSingleAxisIncPos:
        return {drive.MoveInc(GetI32(in), GetU32(in + 4)), {}};
    case ft::MoveToLimit:
        // Request layout: 32-bit speed, then a direction byte where any nonzero value means plus.
        return {drive.MoveToLimit(GetU32(in), in[4] != 0), {}};
    case ft::MoveVelocity:
        return {drive.MoveVelocity(GetU32(in), in[4] != 0), {}};
    case ft::GetAxisStatus:
        return Ok(U32(drive.AxisStatus()));
    case ft::GetFullStatus: {
        auto s = drive.Status();
        // Bytes 0 to 29 are filled here and the rest of kFullStatusSize stays zero; signed fields
        // are sent as their two's complement bits.
        std::vector<std::uint8_t> d(kFullStatusSize, 0);
        PutU32(&d[0], s.input);
        PutU32(&d[4], s.output);
        PutU32(&d[8], s.axis);
        PutU32(&d[12], static_cast<std::uint32_t>(s.commandPos));
        PutU32(&d[16], static_cast<std::uint32_t>(s.actualPos));
        PutU32(&d[20], static_cast<std::uint32_t>(s.posError));
        PutU32(&d[24], static_cast<std::uint32_t>(s.velocity));
        PutU16(&d[28], s.runningItem);
        return Ok(std::move(d));
    }
    case ft::SetCommandPos:
        return {drive.SetCommandPos(GetI32(in)), {}};
    case ft::CheckAlive:
        return Ok(U32(drive.Slave()));
    case ft::SetActualPos:
        return {drive.SetActualPos(GetI32(in)), {}};
    case ft::ClearPosition:
        return {drive.ClearPosition(), {}};
    case ft::PosTableReadItem: {
        std::uint16_t item = GetU16(in);
        // An out-of-range item answers DataError, which Handle pads to kPosTableItemSize zeros.
        if (item >= drive.PosTable().Count())
            return {status::DataError, {}};
        const auto& r = drive.PosTable().Read(item);
        return Ok({r.begin(), r.end()});
    }
    case ft::PosTableWriteItem: {
        std::uint16_t item = GetU16(in);
        if (item >= drive.PosTable().Count())
            return {status::DataError, {0}};
        PosRecord r;
        // The request holds a 2-byte item number followed by kPosTableItemSize record bytes;
        // r.size() bytes are copied from offset 2.
        std::memcpy(r.data(), in + 2, r.size());
        drive.PosTable().Write(item, r);
        return Ok({1});
    }
    case ft::PosTableReadROM:
        drive.PosTable().LoadFromRom();
        return Ok({0});
    case ft::PosTableWriteROM:
        drive.PosTable().SaveToRom();
        return Ok({0});
    case ft::PosTableRunItem:
        return {drive.RunItem(GetU16(in)), {}};
    case ft::PosTableIsData: {
        std::vector<std::uint8_t> d(kPosTableIsDataSize, 0);
        // Item i goes to byte i/8, bit i%8; e.g. item 10 sets bit 2 of byte 1. Every bit of the
        // reply is asked for, whatever the table's Count.
        for (std::uint32_t i = 0; i < d.size() * 8; ++i)
            if (drive.PosTable().HoldsData(i))
                d[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        return Ok(std::move(d));
    }
    case ft::PosTableRunOneItem:
        return {drive.RunOneItem(in[0] != 0, GetU16(in + 1)), {}};
    case ft::PosTableStepState:
        return Ok({drive.StepState()});
    case ft::PosTableIsDataEx: {
        if (opt.noIsDataEx)
            return {status::FrameTypeError, {}};
        std::uint32_t block = GetU32(in);
        // The product is taken in 64 bits so a large block number cannot wrap before the range
        // check; e.g. block 2 starts at item 2*kPosTableBlockItems.
        std::uint64_t first = static_cast<std::uint64_t>(block) * kPosTableBlockItems;
        if (first >= drive.PosTable().Count())
            return {status::DataError, {}};
        std::vector<std::uint8_t> d(kPosTableIsDataExSize, 0);
        // Same bitmap layout as PosTableIsData, counted from the block's first item.
        for (std::uint32_t i = 0; i < kPosTableBlockItems; ++i)
            if (drive.PosTable().HoldsData(static_cast<std::uint32_t>(first + i)))
                d[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        return Ok(std::move(d));
    }
    default:
        return {status::FrameTypeError, {}};
    }
}

bool KindFits(Needs needs, DriveKind kind)
{
    switch (needs) {
    case Needs::All:
        return true;
    case Needs::Servo:
        return HasServo(kind);
    case Needs::Step:
        return !HasServo(kind);
    }
    // Reached only for a value outside the enum.
    return false;
}
} // namespace

SimAnswer CSimCommandSet::Handle(CSimDrive& drive, std::uint8_t frameType, const std::uint8_t* data,
                                 std::size_t length)
{
    // Kind is checked before length, so a servo-only command sent to a step drive answers
    // FrameTypeError whatever its length.
    const CommandShape* shape = FindShape(frameType);
    if (!shape || !KindFits(shape->needs, drive.Model().kind))
        return {status::FrameTypeError, {}};
    if (length != shape->requestLength)
        return {status::PacketError, {}};
    // Bringing the drive up to now first makes the command act on the present state; e.g. a motion
    // that has already ended no longer blocks a new move.
    drive.Update();
    SimAnswer a = Dispatch(drive, frameType, data);
    // FrameTypeError answers stay empty, while other errors are padded to the success length; e.g.
    // GetParameter for an unknown number answers DataError with four zero bytes.
    if (a.status != status::Ok && a.status != status::FrameTypeError && a.data.size() < shape->responseLength)
        a.data.resize(shape->responseLength, 0);
    // Updating again settles anything the command made due at or before now before the answer goes
    // back.
    drive.Update();
    return a;
}

} // namespace tavo::sim

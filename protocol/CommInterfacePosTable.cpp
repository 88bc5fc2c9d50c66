/*
 * Sends the position-table commands: reading and writing one fixed-size item record, loading the
 * table from ROM or saving it there, running items, and fetching bitmaps that mark which items
 * hold data. Caller buffers are zeroed first, so they hold zeros wherever the answer falls short.
 * IsItemMarked reads one item's bit out of such a bitmap. The ROM commands get longer timeouts
 * than the item commands, and the ROM write gets the longest.
 */
#include "protocol/CommInterface.h"

#include "protocol/WireBytes.h"

#include <cstring>

namespace tavo {

namespace {
constexpr std::uint32_t kShortTimeout = 100;
constexpr std::uint32_t kReadROMTimeout = 500;
constexpr std::uint32_t kWriteROMTimeout = 2000;
} // namespace

std::uint8_t CCommInterface::DRV_PosTableReadItem(std::uint8_t slave, std::uint16_t item, std::uint8_t* record)
{
    // record must hold kPosTableItemSize bytes; the item number is sent as a 16-bit value.
    std::memset(record, 0, kPosTableItemSize);
    std::uint8_t request[2];
    PutU16(request, item);
    return DoSendCommand(slave, frametype::PosTableReadItem, request, 2, record, kPosTableItemSize, kShortTimeout,
                         false);
}

std::uint8_t CCommInterface::DRV_PosTableWriteItem(std::uint8_t slave, std::uint16_t item, const std::uint8_t* record)
{
    // Two bytes of item number, then the record copied as it is.
    std::uint8_t request[2 + kPosTableItemSize];
    PutU16(request, item);
    std::memcpy(request + 2, record, kPosTableItemSize);
    // The result byte stays 0 when no answer is accepted, so every failed
    // exchange (a closed port included) reads as a table error.
    std::uint8_t result = 0;
    std::uint8_t code = DoSendCommand(slave, frametype::PosTableWriteItem, request, sizeof request, &result, 1,
                                      kShortTimeout, false);
    // A nonzero result byte returns the exchange code, which may itself still be nonzero.
    if (result == 0)
        return DMM_POSTABLE_ERROR;
    return code;
}

std::uint8_t CCommInterface::DRV_PosTableReadROM(std::uint8_t slave)
{
    std::uint8_t result = 0;
    std::uint8_t code =
        DoSendCommand(slave, frametype::PosTableReadROM, nullptr, 0, &result, 1, kReadROMTimeout, false);
    // The sense here is the reverse of the item write: a nonzero result byte is the table error,
    // and a result of 0 returns the exchange code.
    if (result != 0)
        return DMM_POSTABLE_ERROR;
    return code;
}

std::uint8_t CCommInterface::DRV_PosTableWriteROM(std::uint8_t slave)
{
    std::uint8_t result = 0;
    std::uint8_t code =
        DoSendCommand(slave, frametype::PosTableWriteROM, nullptr, 0, &result, 1, kWriteROMTimeout, false);
    if (result != 0)
        return DMM_POSTABLE_ERROR;
    return code;
}

std::uint8_t CCommInterface::DRV_PosTableRunItem(std::uint8_t slave, std::uint16_t item)
{
    std::uint8_t request[2];
    PutU16(request, item);
    return DoSendCommand(slave, frametype::PosTableRunItem, request, 2, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::DRV_PosTableRunOneItem(std::uint8_t slave, int next, std::uint16_t item)
{
    std::uint8_t request[3];
    // Byte 0 is the next flag, bytes 1 and 2 the item number.
    request[0] = FlagByte(next);
    PutU16(request + 1, item);
    return DoSendCommand(slave, frametype::PosTableRunOneItem, request, 3, nullptr, 0, kShortTimeout, false);
}

std::uint8_t CCommInterface::DoCmdPosTableIsData(std::uint8_t slave, std::uint8_t* bitmap)
{
    std::memset(bitmap, 0, kPosTableIsDataSize);
    return DoSendCommand(slave, frametype::PosTableIsData, nullptr, 0, bitmap, kPosTableIsDataSize, kShortTimeout,
                         false);
}

std::uint8_t CCommInterface::DoCmdPosTableIsDataEx(std::uint8_t slave, std::uint32_t block, std::uint8_t* bitmap)
{
    // One block's bitmap is 8 bytes, one bit for each of kPosTableBlockItems items; the block
    // number is sent as a 32-bit value.
    std::memset(bitmap, 0, kPosTableIsDataExSize);
    std::uint8_t request[4];
    PutU32(request, block);
    return DoSendCommand(slave, frametype::PosTableIsDataEx, request, 4, bitmap, kPosTableIsDataExSize,
                         kShortTimeout, false);
}

std::uint8_t CCommInterface::DoCmdPosTableStepState(std::uint8_t slave, std::uint8_t& state)
{
    std::uint8_t answer = 0;
    std::uint8_t code = DoSendCommand(slave, frametype::PosTableStepState, nullptr, 0, &answer, 1, kShortTimeout, false);
    if (code == 0)
        state = answer;
    return code;
}

// Bit item % 8 of byte item / 8; for example, item 10 is bit 2 of byte 1. An item beyond the
// bitmap reads as unmarked, so item 256 against the 32-byte table bitmap returns false.
bool IsItemMarked(const std::uint8_t* bitmap, std::uint32_t bitmapSize, std::uint32_t item)
{
    if (item / 8 >= bitmapSize)
        return false;
    return (bitmap[item / 8] >> (item % 8)) & 1u;
}

} // namespace tavo

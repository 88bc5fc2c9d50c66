/*
 * Holds the fixed tables that say, for each command code, which item fields apply, what the
 * command is called, and how each table column is headed and sized. It also turns one item field
 * into the text of a cell. PosCellText looks up the command's field flags through CommandFields
 * and blanks every column the command does not use, so the table model and the item editor agree
 * on what is shown. Jump columns are checked through IsValidJumpTarget against the table's item
 * count. The check-inpos column goes through IsServoType and the trigger columns through
 * IsPassMode, both keyed on the drive's model code.
 */
#include "app/views/pos_table/PosTableFields.h"

#include "protocol/DriveNumbers.h"

#include <QCoreApplication>

#include <array>

namespace tavo {

namespace {

// Indexed by command code 0 to 11, in the same order as kCommandTexts. Example: code 9 (Clear
// Position) sets only the position flag, so its row shows a position and blanks speeds, accel,
// decel, continuous, check inpos and push. Code 11 (Stop) sets no flag at all.
constexpr std::array<XCommandFields, kPosCommandCount> kFields = {{
    // position, low, high, accel, decel, continuous, check inpos, push
    {true, true, false, false, false, true, true, false},  // ABS - Only Low Speed
    {true, false, true, false, false, true, true, false},  // ABS - Only High Speed
    {true, true, true, false, true, true, true, false},    // ABS - High Speed and Decel.
    {true, true, true, true, true, true, true, false},     // ABS - Normal Motion
    {true, true, false, false, false, true, true, false},  // INC - Only Low Speed
    {true, false, true, false, false, true, true, false},  // INC - Only High Speed
    {true, true, true, false, true, true, true, false},    // INC - High Speed and Decel.
    {true, true, true, true, true, true, true, false},     // INC - Normal Motion
    {false, false, false, false, false, true, true, false}, // Move Origin
    {true, false, false, false, false, false, false, false}, // Clear Position
    {true, true, true, true, true, true, true, true},      // Push ABS Motion
    {false, false, false, false, false, false, false, false}, // Stop
}};

// All flags false; CommandFields returns this for any code at or above kPosCommandCount, so an
// unknown command shows none of its fields.
constexpr XCommandFields kNoFields{};

// QT_TRANSLATE_NOOP only marks these texts for extraction under the item editor's context.
// CommandText translates them at run time with that same context string, so the two must stay
// spelled alike.
constexpr const char* kCommandTexts[kPosCommandCount] = {
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "ABS - Only Low Speed"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "ABS - Only High Speed"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "ABS - High Speed and Decel."),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "ABS - Normal Motion"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "INC - Only Low Speed"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "INC - Only High Speed"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "INC - High Speed and Decel."),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "INC - Normal Motion"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "Move Origin"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "Clear Position"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "Push ABS Motion (SERVO Only)"),
    QT_TRANSLATE_NOOP("tavo::CDlgPosTableItem", "Stop"),
};

// One entry per PosColumn, in enum order; reordering the enum means reordering this. More entries
// than kPosColumnCount fail to compile, while fewer leave trailing entries zero-filled with a null
// header. The third text is what FittedWidth measures in the list's font.
constexpr std::array<XPosColumn, kPosColumnCount> kColumns = {{
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "No."), 35, "255"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "CMD"), 40, "11"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Position"), 70, "-2147483648"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Low Spd"), 70, "-2147483648"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "High Spd"), 70, "-2147483648"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Accel"), 50, "65535"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Decel"), 50, "65535"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Wait Time"), 75, "65535"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Continuous"), 78, "65535"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "JP Table No."), 90, "10255"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "JPT 0"), 45, "10255"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "JPT 1"), 45, "10255"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "JPT 2"), 45, "10255"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Loop Count"), 90, "65535"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Loop JP Table No."), 120, "10255"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "PT Set"), 50, "65535"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Loop Count Clear"), 120, "255"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Check Inpos"), 90, "1"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Trigger Pos"), 90, "-2147483648"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Trigger Time"), 90, "65535"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Push Ratio"), 90, "65535"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Push Speed"), 90, "-2147483648"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Push Position"), 90, "-2147483648"},
    {QT_TRANSLATE_NOOP("tavo::CViewPosTable", "Push Mode"), 90, "65535"},
}};

// Taking int64 lets every signed and unsigned 32-bit field widen without loss before formatting.
QString Number(std::int64_t value)
{
    return QString::number(value);
}

// A jump-style field is shown blank when it names no valid item. Example: value 5 with a count of
// 256 shows "5".
QString Target(std::uint16_t value, std::uint32_t count)
{
    return IsValidJumpTarget(value, count) ? Number(value) : QString();
}

} // namespace

// The bounds check keeps an out-of-range code from indexing past kFields.
const XCommandFields& CommandFields(std::uint16_t command)
{
    return command < kPosCommandCount ? kFields[command] : kNoFields;
}

// The argument is a signed int, so negative codes return an empty string just as codes that are
// too large do.
QString CommandText(int command)
{
    if (command < 0 || command >= kPosCommandCount)
        return {};
    return QCoreApplication::translate("tavo::CDlgPosTableItem", kCommandTexts[command]);
}

// Codes 0 to 3 are the four ABS rows of kFields, plus Push ABS Motion. The INC, origin, clear and
// stop commands are excluded. The view's teaching uses this to pick which items it may set.
bool IsTeachable(std::uint16_t command)
{
    return command <= 3 || command == kPushCommand;
}

// Accepts a direct item number below count, or a value at or above the offset whose distance from
// it is below count. The subtraction runs only after value >= offset, so the unsigned result
// cannot wrap. Example with a count of 256: 255 passes directly, offset + 255 passes, and offset +
// 256 fails.
bool IsValidJumpTarget(std::uint32_t value, std::uint32_t count)
{
    const std::uint32_t offset = PosTableItem::kJumpTargetOffset;
    return value < count || (value >= offset && value - offset < count);
}

// Only the three step models listed return false; every other code, including unknown ones, counts
// as servo.
bool IsServoType(std::uint8_t modelCode)
{
    switch (modelCode) {
    case modelcode::StepVimaQ:
    case modelcode::StepVimaQAll:
    case modelcode::StepVimaQMini:
        return false;
    default:
        return true;
    }
}

// The PT-set mask and the value it is compared with differ for ServoVimaQAllAbs from every other
// model. The same ptSet can therefore be pass mode on one model and not on another.
bool IsPassMode(std::uint8_t modelCode, std::uint16_t ptSet)
{
    if (modelCode == modelcode::ServoVimaQAllAbs)
        return (ptSet & 0x30) == 0x20;
    return (ptSet & 0x18) == 0x10;
}

// std::array::at throws std::out_of_range for a column outside 0 to kPosColumnCount - 1, instead
// of reading past the table.
const XPosColumn& PosColumnInfo(int column)
{
    return kColumns.at(static_cast<std::size_t>(column));
}

// The No. column falls to default and returns empty here; the model supplies the row number
// itself.
QString PosCellText(const PosTableItem& r, int column, std::uint8_t modelCode, std::uint32_t count)
{
    if (r.IsEmpty())
        return {};
    // Wait time, loop count and PT set show for every non-empty item whatever its command. Most
    // other fields follow the command's flags.
    const XCommandFields& f = CommandFields(r.command);
    switch (column) {
    case kColCommand: return Number(r.command);
    case kColPosition: return f.position ? Number(r.position) : QString();
    // Speeds are shown as signed 32-bit values, so a stored value with its top bit set appears
    // negative.
    case kColLowSpeed: return f.lowSpeed ? Number(static_cast<std::int32_t>(r.lowSpeed)) : QString();
    case kColHighSpeed: return f.highSpeed ? Number(static_cast<std::int32_t>(r.highSpeed)) : QString();
    case kColAccel: return f.accel ? Number(r.accelTime) : QString();
    case kColDecel: return f.decel ? Number(r.decelTime) : QString();
    case kColWait: return Number(r.waitTime);
    case kColContinuous: return f.continuous ? Number(r.continuous) : QString();
    case kColJump: return Target(r.jumpTarget, count);
    case kColJpt0: return Target(r.jpt0, count);
    case kColJpt1: return Target(r.jpt1, count);
    case kColJpt2: return Target(r.jpt2, count);
    case kColLoopCount: return Number(r.loopCount);
    case kColLoopJump: return Target(r.loopJumpTarget, count);
    case kColPtSet: return Number(r.ptSet);
    // Loop-clear accepts only a direct item number below count, not the offset form the jump
    // columns allow.
    case kColLoopClear: return r.loopClearItem < count ? Number(r.loopClearItem) : QString();
    case kColCheckInpos:
        // Shown only when the command uses it, the model is servo, and the stored value is 0 or 1;
        // any other value shows blank.
        return f.checkInpos && IsServoType(modelCode) && r.checkInpos <= 1 ? Number(r.checkInpos) : QString();
    // The trigger fields depend on the item's own PT set, not on its command.
    case kColTriggerPos: return IsPassMode(modelCode, r.ptSet) ? Number(r.triggerPos) : QString();
    case kColTriggerTime: return IsPassMode(modelCode, r.ptSet) ? Number(r.triggerTime) : QString();
    case kColPushRatio: return f.push ? Number(r.pushRatio) : QString();
    case kColPushSpeed: return f.push ? Number(static_cast<std::int32_t>(r.pushSpeed)) : QString();
    case kColPushPosition: return f.push ? Number(r.pushPosition) : QString();
    case kColPushMode: return f.push ? Number(r.pushMode) : QString();
    default: return {};
    }
}

} // namespace tavo

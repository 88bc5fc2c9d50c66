#pragma once
#include <cstdint>
#include <memory>
#include <span>

namespace tavo {

// What the program knows of one logic: whether and where it is wired, and its level.
struct IOLogicEntry {
    std::uint32_t logicNo = 0;
    bool wired = false;
    std::uint32_t pin = 0;
    std::uint32_t level = 0; // 0 low active, 1 high active
    bool levelChanged = false;
};

// A model's I/O signal names and sizes and the program's copy of the drive's
// assignment map. Pins count from 0, logics from 1 (logic 0 is "none"); the
// first pins of each side carry fixed logics and only their level is edited.
class CIOInfo {
public:
    using NameTable = std::span<const char* const>;

    CIOInfo();
    CIOInfo(std::uint8_t inputPins, std::uint8_t inputLogics, std::uint8_t fixedInputPins,
            std::uint8_t outputPins, std::uint8_t outputLogics, std::uint8_t fixedOutputPins,
            NameTable inputNames, NameTable outputNames);
    virtual ~CIOInfo();
    CIOInfo(const CIOInfo&) = delete;
    CIOInfo& operator=(const CIOInfo&) = delete;

    // Name of logic index + 1; nullptr without a table or beyond the logics.
    const char* GetInputName(unsigned index) const { return m_in.Name(index); }
    const char* GetOutputName(unsigned index) const { return m_out.Name(index); }

    // Entry of the logic wired to the pin (entry 0 when unwired); nullptr for a
    // pin beyond the pin count.
    IOLogicEntry* GetInputRecordOfPin(unsigned pin) { return m_in.RecordOfPin(pin); }
    const IOLogicEntry* GetInputRecordOfPin(unsigned pin) const { return m_in.RecordOfPin(pin); }
    IOLogicEntry* GetOutputRecordOfPin(unsigned pin) { return m_out.RecordOfPin(pin); }
    const IOLogicEntry* GetOutputRecordOfPin(unsigned pin) const { return m_out.RecordOfPin(pin); }

    IOLogicEntry* GetInputLogicRecord(unsigned logic) { return m_in.LogicRecord(logic); }
    const IOLogicEntry* GetInputLogicRecord(unsigned logic) const { return m_in.LogicRecord(logic); }
    IOLogicEntry* GetOutputLogicRecord(unsigned logic) { return m_out.LogicRecord(logic); }
    const IOLogicEntry* GetOutputLogicRecord(unsigned logic) const { return m_out.LogicRecord(logic); }

    // Logic number wired to the pin, 0 for none or a pin beyond the pin count.
    std::uint8_t GetInputPinLogic(unsigned pin) const { return m_in.PinLogic(pin); }
    std::uint8_t GetOutputPinLogic(unsigned pin) const { return m_out.PinLogic(pin); }

    // Stores what the drive reported for a pin.
    bool SetInputPin(unsigned pin, unsigned logic, std::uint32_t level) { return m_in.SetPin(pin, logic, level); }
    bool SetOutputPin(unsigned pin, unsigned logic, std::uint32_t level) { return m_out.SetPin(pin, logic, level); }

    // Rewires a pin to another logic, keeping that logic's level.
    bool AssignInputPin(unsigned pin, unsigned logic) { return m_in.AssignPin(pin, logic); }
    bool AssignOutputPin(unsigned pin, unsigned logic) { return m_out.AssignPin(pin, logic); }

    // Level of the logic wired to the pin; fails on an unwired pin.
    bool SetInputLevel(unsigned pin, std::uint32_t level) { return m_in.SetLevel(pin, level); }
    bool SetOutputLevel(unsigned pin, std::uint32_t level) { return m_out.SetLevel(pin, level); }

    // Signal mask of a logic on the wire (0 for "none", or beyond 32).
    static std::uint32_t MaskOfLogic(unsigned logic);
    // Logic of a mask read from the drive: its lowest set bit + 1; 0 for an
    // empty mask or a bit beyond the number of logics.
    static std::uint8_t LogicOfMask(std::uint32_t mask, unsigned logics);

    // Unwires every assignable pin and resets the entries of the assignable
    // logics; the fixed pins and their logics keep what they have.
    void Clear();

    std::uint8_t GetInputPinCount() const { return m_in.pins; }
    std::uint8_t GetInputLogicCount() const { return m_in.logics; }
    std::uint8_t GetFixedInputPinCount() const { return m_in.fixedPins; }
    std::uint8_t GetOutputPinCount() const { return m_out.pins; }
    std::uint8_t GetOutputLogicCount() const { return m_out.logics; }
    std::uint8_t GetFixedOutputPinCount() const { return m_out.fixedPins; }

private:
    // One side of the map; inputs and outputs behave alike.
    struct Side {
        std::unique_ptr<std::uint8_t[]> pinLogics;  // one per pin
        std::unique_ptr<IOLogicEntry[]> entries;    // logics + 1
        NameTable names;
        std::uint8_t pins = 0;
        std::uint8_t logics = 0;
        std::uint8_t fixedPins = 0;

        void Init(std::uint8_t pinCount, std::uint8_t logicCount, std::uint8_t fixedCount, NameTable nameTable);
        const char* Name(unsigned index) const;
        IOLogicEntry* RecordOfPin(unsigned pin) const;
        IOLogicEntry* LogicRecord(unsigned logic) const;
        std::uint8_t PinLogic(unsigned pin) const;
        bool SetPin(unsigned pin, unsigned logic, std::uint32_t level);
        bool AssignPin(unsigned pin, unsigned logic);
        bool SetLevel(unsigned pin, std::uint32_t level);
        void ClearAssignable();
    };

    Side m_in;
    Side m_out;
};

} // namespace tavo

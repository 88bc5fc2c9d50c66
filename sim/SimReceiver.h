#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavo::sim {

// The drive side of the frame rules: collects a request byte by byte, removes
// the stuffing, restarts on a header inside a frame, ignores an escape
// followed by anything but 0xAA, 0xCC or 0xEE, and drops a body that
// overflows its buffer.
class CSimReceiver {
public:
    static constexpr std::size_t kMaxBody = 256;

    // The unstuffed body (slave to CRC high) once a tail completes a frame.
    std::optional<std::vector<std::uint8_t>> Feed(std::uint8_t byte);
    // True between a header and its tail.
    bool InFrame() const { return m_state == State::Body || m_state == State::BodyEscape; }
    // Bytes on the wire of the frame completed last, header to tail.
    std::size_t LastFrameWireBytes() const { return m_lastWireBytes; }
    std::size_t Overflows() const { return m_overflows; }

private:
    enum class State { Outside, OutsideEscape, Body, BodyEscape };

    State m_state = State::Outside;
    std::vector<std::uint8_t> m_body;
    std::size_t m_wireBytes = 0;
    std::size_t m_lastWireBytes = 0;
    std::size_t m_overflows = 0;
};

} // namespace tavo::sim

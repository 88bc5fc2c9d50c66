/*
 * Unstuffs incoming bytes with a four-state machine. Outside a frame it waits for an escape
 * followed by a header. Inside a frame it stores plain bytes and reads each escape pair as a
 * restart (header), the end of the frame (tail) or one data escape byte (doubled escape).
 */
#include "sim/SimReceiver.h"

#include "link/Frame.h"

namespace tavo::sim {

std::optional<std::vector<std::uint8_t>> CSimReceiver::Feed(std::uint8_t byte)
{
    switch (m_state) {
    case State::Outside:
        if (byte == kFrameEscape)
            m_state = State::OutsideEscape;
        return std::nullopt;
    case State::OutsideEscape:
        if (byte == kFrameHeader) {
            m_body.clear();
            // Counts the escape and header already seen, so the wire size runs from header to
            // tail.
            m_wireBytes = 2;
            m_state = State::Body;
        } else {
            m_state = byte == kFrameEscape ? State::OutsideEscape : State::Outside;
        }
        return std::nullopt;
    case State::Body:
        ++m_wireBytes;
        if (byte == kFrameEscape) {
            m_state = State::BodyEscape;
            return std::nullopt;
        }
        break;
    case State::BodyEscape:
        ++m_wireBytes;
        if (byte == kFrameHeader) {
            m_body.clear();
            m_wireBytes = 2;
            m_state = State::Body;
            return std::nullopt;
        }
        if (byte == kFrameTail) {
            m_state = State::Outside;
            m_lastWireBytes = m_wireBytes;
            // Moving the body out leaves m_body in an unspecified state; the next header clears it
            // before use.
            return std::move(m_body);
        }
        if (byte != kFrameEscape)
            return std::nullopt; // stays waiting for the byte that completes the pair
        m_state = State::Body;
        break;
    }
    if (m_body.size() >= kMaxBody) {
        ++m_overflows;
        m_body.clear();
        m_state = State::Outside;
        return std::nullopt;
    }
    m_body.push_back(byte);
    return std::nullopt;
}

} // namespace tavo::sim

#pragma once
#include "protocol/ReturnCodes.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

namespace tavo {

// The command error box in the user's language. The box comes from below the
// windows in English; its caption, text and return-code explanation are
// rebuilt here from its parts, and read the same as the English box when no
// translation is loaded.
class CCommandErrorTexts {
    Q_DECLARE_TR_FUNCTIONS(tavo::CCommandErrorTexts)
public:
    static QString Caption(const XCommandErrorBox& box);
    static QString Text(const XCommandErrorBox& box);
    // The explanation of a return code; empty when it has none.
    static QString CodeText(std::uint8_t code);
};

} // namespace tavo

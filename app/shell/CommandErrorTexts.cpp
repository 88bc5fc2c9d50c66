/*
 * Rebuilds the command error box in the user's language from its parts. Each English string that
 * may appear is registered in one table under a fixed context. Translated looks a runtime string
 * up in that table and translates it only on an exact match, so unknown text passes through
 * unchanged. Text assembles the message from the box's kind, command, return-code name and
 * two-digit hex code, then appends the code's explanation and a caution when the drive may have
 * acted.
 */
#include "app/shell/CommandErrorTexts.h"

#include <cstring>

namespace tavo {

namespace {

// Must equal the context named in every QT_TRANSLATE_NOOP of the table and in
// Q_DECLARE_TR_FUNCTIONS, or no lookup finds its translation.
constexpr const char* kContext = "tavo::CCommandErrorTexts";

// Every caption and return-code explanation the box can carry, so that they
// have their entries in the translation.
constexpr const char* kBoxTexts[] = {
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Communication Error"),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Command Execution Failure"),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Wrong Command"),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Unknown Error"),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Wrong port number is inputted."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Wrong slave number is inputted."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "The relevant drive is disconnected."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Response delay occurs."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "The packet which received from drive is corrupted."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Received packet is incorrect one."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts",
                      "An error occurs while the motor accesses to the position table."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "The drive cannot recognize the command."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "Input data is out of the range."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts",
                      "Running command failure. Refer to communication function manual."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "An alarm has occurred."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "The Motor is under Emergency Stop."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts", "The Servo-On signal is assigned at external input."),
    QT_TRANSLATE_NOOP("tavo::CCommandErrorTexts",
                      "An error is occured while checking CRC of the packet which drive received."),
};

// Compares contents, not pointers, because the caption and return-code texts arrive from
// elsewhere; text that is not in the table comes back untranslated, read as Latin-1.
QString Translated(const char* english)
{
    for (const char* known : kBoxTexts)
        if (std::strcmp(known, english) == 0)
            return QCoreApplication::translate(kContext, known);
    return QString::fromLatin1(english);
}

// Zero-padded to two digits and upper-cased: 10 gives "0A", 255 gives "FF".
QString Hex(std::uint8_t code)
{
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString CCommandErrorTexts::Caption(const XCommandErrorBox& box)
{
    return Translated(box.caption.c_str());
}

// A code without an explanation gives an empty string, which Text then leaves out.
QString CCommandErrorTexts::CodeText(std::uint8_t code)
{
    const char* text = GetReturnCodeText(code);
    return text ? Translated(text) : QString();
}

QString CCommandErrorTexts::Text(const XCommandErrorBox& box)
{
    // The command is decoded in the local 8-bit encoding, the return-code name as Latin-1.
    const QString command = QString::fromLocal8Bit(box.command.c_str());
    const QString name = QString::fromLatin1(GetReturnCodeName(box.code));
    QString text;
    switch (box.kind) {
    case ErrorBoxKind::Failed:
        text = tr("The command is failed.\n\n   Command : %1\n\n   Return code : %2 [0x%3]")
                   .arg(command, name, Hex(box.code));
        break;
    case ErrorBoxKind::Rejected:
        text = tr("The command returned an error.\n\n   Command : %1\n\n   Return code : %2 [0x%3]")
                   .arg(command, name, Hex(box.code));
        break;
    // Returns at once: this kind shows no code name, and neither the explanation nor the
    // may-have-acted note is added.
    case ErrorBoxKind::Other:
        return tr("The command returned an error.\n\n   Command : %1\n\n   Return code : [0x%2]")
            .arg(command, Hex(box.code));
    }
    // The explanation goes on its own line, indented deeper than the "Return code" line it belongs
    // to.
    if (const QString explanation = CodeText(box.code); !explanation.isEmpty())
        text += QStringLiteral("\n      ") + explanation;
    // Appended after the explanation, separated from it by a blank line.
    if (box.mayHaveActed)
        text += QStringLiteral("\n\n") +
                tr("The drive may have carried the command out: check its state before you send it again.");
    return text;
}

} // namespace tavo

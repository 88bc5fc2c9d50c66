/*
 * Command-line parsing for tavoctl: strict decimal or 0x-hex numbers, an optional inclusive range
 * check, and a pass that takes the global options off the front of the argument list.
 * ParseGlobalOptions fills the options it is given and leaves in args only the command word and
 * what follows it. --wait and --json are taken out wherever they stand. Errors come back as a
 * message string, and UsageError prints one with the tool's prefix and returns the usage exit
 * code.
 */
#include "cli/CliArgs.h"

#include "platform/NetLine.h"
#include "platform/SerialLine.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tavo::cli {

// "0x1F" gives 31 and "-12" gives -12; "+5", " 5", "0x-1", "0x" and "-" all give no number.
std::optional<long long> ParseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* start = text.c_str() + (hex ? 2 : 0);
    if (*start == '\0' || *start == ' ' || *start == '+' || (hex && *start == '-'))
        return std::nullopt;
    // strtoll takes a second "0x" and spaces of its own: "0x0x10" is no number.
    for (const char* c = start + (*start == '-' ? 1 : 0); *c; ++c)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(*c)) : std::isdigit(static_cast<unsigned char>(*c))))
            return std::nullopt;
    char* end = nullptr;
    // errno is cleared first, so an out-of-range value, which strtoll reports with ERANGE, is told
    // apart from an earlier error.
    errno = 0;
    long long v = std::strtoll(start, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return v;
}

std::optional<long long> ParseNumberIn(const std::string& text, long long min, long long max)
{
    auto v = ParseNumber(text);
    if (!v || *v < min || *v > max)
        return std::nullopt;
    return v;
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "tavoctl: %s\n", message.c_str());
    return kExitUsage;
}

bool ParseGlobalOptions(std::vector<std::string>& args, GlobalOptions& options, std::string& error)
{
    std::vector<std::string> rest;
    bool commandSeen = false;
    // --wait and --json are taken anywhere; after the first command word, every other argument,
    // options included, is kept for the command.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--wait") {
            options.wait = true;
            continue;
        }
        if (a == "--json") {
            options.json = true;
            continue;
        }
        if (commandSeen) {
            rest.push_back(a);
            continue;
        }
        if (a == "-v") {
            options.verbose = true;
        } else if (a == "-h" || a == "--help") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "-p" || a == "-b" || a == "-s") {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            const std::string& text = args[++i];
            auto v = ParseNumber(text);
            if (a == "-p") {
                // A number is taken as a COM number only in 1 to 255; numeric text outside that
                // range fails instead of being tried as a line name.
                if (v && *v >= 1 && *v <= 255) {
                    options.port = static_cast<unsigned>(*v);
                } else if (auto n = !v ? PortNumberOfLine(text) : std::nullopt) {
                    options.port = *n;
                } else {
                    error = "-p takes a COM number from 1 to 255, tcp://HOST:PORT or rfc2217://HOST:PORT";
                    return false;
                }
            } else if (a == "-b") {
                v = ParseNumberIn(text, 1, UINT32_MAX);
                if (!v || !CSerialLine::IsSupportedBaud(static_cast<std::uint32_t>(*v))) {
                    error = "-b takes a baud rate such as 9600 or 115200";
                    return false;
                }
                options.baud = static_cast<std::uint32_t>(*v);
            } else {
                if (!v || *v < 0 || *v > 15) {
                    error = "-s takes a slave number from 0 to 15";
                    return false;
                }
                options.slave = static_cast<unsigned>(*v);
            }
        } else if (!a.empty() && a[0] == '-' && !ParseNumber(a)) {
            error = "unknown option " + a;
            return false;
        } else {
            commandSeen = true;
            rest.push_back(a);
        }
    }
    // args is replaced only on success; on an error it is left whole, though some options may
    // already be set.
    args = std::move(rest);
    return true;
}

} // namespace tavo::cli

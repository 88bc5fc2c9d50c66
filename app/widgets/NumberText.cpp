/*
 * Parses a value edit's text by hand: optional leading white space and sign, digits with an
 * optional fraction, an optional exponent, and nothing after. Only the digits before the point
 * make the value; the fraction and the exponent are checked and then dropped.
 */
#include "app/widgets/NumberText.h"

#include <limits>

namespace tavo {

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

} // namespace

std::optional<std::int64_t> ParseValueText(const QString& whole, int maxChars)
{
    const QString text = whole.left(maxChars);
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Leading white space is skipped by the parse; trailing is not taken.
    while (i < n && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Integer part, saturated: anything that large is out of every range.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10;
    std::int64_t value = 0;
    qsizetype digits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++digits)
        value = value < kLimit ? value * 10 + (text[i].unicode() - '0') : value;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < n && IsDigit(text[i]); ++i)
            ++digits;
    }
    // "-" or "." alone has no digits and gives no value; ".5" has one digit and gives 0.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        // An 'e' with no digits after it is not consumed, so "1e" fails the test below.
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    if (i != n)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace tavo

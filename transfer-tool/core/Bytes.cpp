/*
 * Formats printf-style text into strings and converts names between UTF-8 and Mac OS Roman. Both
 * conversions go through Unicode code points and share one table for the upper 128 byte values:
 * macRomanToUtf8 indexes it directly, while utf8ToMacRoman searches it for a match. ASCII bypasses
 * the table in both directions. Malformed or unmappable input is replaced, not reported, so the
 * conversions have no failure result.
 */
#include "Bytes.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zq
{
std::string format (const char* pattern, ...)
{
    va_list args;
    va_start (args, pattern);
    // Measuring uses up the argument list it is given, so the first pass works on a copy and args
    // is still unread for the second.
    va_list copy;
    va_copy (copy, args);
    const int length = std::vsnprintf (nullptr, 0, pattern, copy);
    va_end (copy);
    std::string result;
    // Zero means empty output and a negative length a formatting error; both return an empty
    // string.
    if (length > 0)
    {
        // The extra byte is for the terminator vsnprintf writes: "%i" with 42 measures 2, needs 3
        // bytes, and 2 are copied into the result.
        std::vector<char> buffer ((std::size_t) length + 1);
        std::vsnprintf (buffer.data(), buffer.size(), pattern, args);
        result.assign (buffer.data(), (std::size_t) length);
    }
    va_end (args);
    return result;
}

namespace
{
    // Unicode code points of Mac OS Roman 0x80 to 0xFF.
    const char32_t macRomanHigh[128] = {
        0x00C4,
        0x00C5,
        0x00C7,
        0x00C9,
        0x00D1,
        0x00D6,
        0x00DC,
        0x00E1,
        0x00E0,
        0x00E2,
        0x00E4,
        0x00E3,
        0x00E5,
        0x00E7,
        0x00E9,
        0x00E8,
        0x00EA,
        0x00EB,
        0x00ED,
        0x00EC,
        0x00EE,
        0x00EF,
        0x00F1,
        0x00F3,
        0x00F2,
        0x00F4,
        0x00F6,
        0x00F5,
        0x00FA,
        0x00F9,
        0x00FB,
        0x00FC,
        0x2020,
        0x00B0,
        0x00A2,
        0x00A3,
        0x00A7,
        0x2022,
        0x00B6,
        0x00DF,
        0x00AE,
        0x00A9,
        0x2122,
        0x00B4,
        0x00A8,
        0x2260,
        0x00C6,
        0x00D8,
        0x221E,
        0x00B1,
        0x2264,
        0x2265,
        0x00A5,
        0x00B5,
        0x2202,
        0x2211,
        0x220F,
        0x03C0,
        0x222B,
        0x00AA,
        0x00BA,
        0x03A9,
        0x00E6,
        0x00F8,
        0x00BF,
        0x00A1,
        0x00AC,
        0x221A,
        0x0192,
        0x2248,
        0x2206,
        0x00AB,
        0x00BB,
        0x2026,
        0x00A0,
        0x00C0,
        0x00C3,
        0x00D5,
        0x0152,
        0x0153,
        0x2013,
        0x2014,
        0x201C,
        0x201D,
        0x2018,
        0x2019,
        0x00F7,
        0x25CA,
        0x00FF,
        0x0178,
        0x2044,
        0x20AC,
        0x2039,
        0x203A,
        0xFB01,
        0xFB02,
        0x2021,
        0x00B7,
        0x201A,
        0x201E,
        0x2030,
        0x00C2,
        0x00CA,
        0x00C1,
        0x00CB,
        0x00C8,
        0x00CD,
        0x00CE,
        0x00CF,
        0x00CC,
        0x00D3,
        0x00D4,
        0xF8FF,
        0x00D2,
        0x00DA,
        0x00DB,
        0x00D9,
        0x0131,
        0x02C6,
        0x02DC,
        0x00AF,
        0x02D8,
        0x02D9,
        0x02DA,
        0x00B8,
        0x02DD,
        0x02DB,
        0x02C7
    };

    // Decodes one UTF-8 sequence at text[i]; malformed bytes come out as U+FFFD, one byte at a time.
    char32_t decodeUtf8 (const std::string& text, std::size_t& i)
    {
        const auto byte = [&] (std::size_t k)
        { return (unsigned char) text[k]; };
        const unsigned char first = byte (i);
        int extra = 0;
        char32_t cp = 0;
        if (first < 0x80)
        {
            ++i;
            return first;
        }
        // The lead byte gives the number of continuation bytes and the top bits of the code point.
        // E2 80 A2 starts with 2, then becomes 0x80 and finally 0x2022.
        if ((first & 0xE0) == 0xC0)
        {
            extra = 1;
            cp = first & 0x1F;
        }
        else if ((first & 0xF0) == 0xE0)
        {
            extra = 2;
            cp = first & 0x0F;
        }
        else if ((first & 0xF8) == 0xF0)
        {
            extra = 3;
            cp = first & 0x07;
        }
        else
        {
            ++i;
            return 0xFFFD;
        }
        // The sequence would run past the end. Stepping over the lead byte alone means the
        // remaining bytes are decoded again on their own, so a final E2 82 yields two U+FFFD.
        if (i + (std::size_t) extra >= text.size())
        {
            ++i;
            return 0xFFFD;
        }
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = byte (i + (std::size_t) k);
            if ((next & 0xC0) != 0x80)
            {
                ++i;
                return 0xFFFD;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        i += (std::size_t) extra + 1;
        return cp;
    }

    // Puts the high bits in the lead byte and six bits in each following byte: 0xE9 becomes C3 A9.
    void appendUtf8 (std::string& out, char32_t cp)
    {
        if (cp < 0x80)
            out += (char) cp;
        else if (cp < 0x800)
        {
            out += (char) (0xC0 | (cp >> 6));
            out += (char) (0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += (char) (0xE0 | (cp >> 12));
            out += (char) (0x80 | ((cp >> 6) & 0x3F));
            out += (char) (0x80 | (cp & 0x3F));
        }
        else
        {
            out += (char) (0xF0 | (cp >> 18));
            out += (char) (0x80 | ((cp >> 12) & 0x3F));
            out += (char) (0x80 | ((cp >> 6) & 0x3F));
            out += (char) (0x80 | (cp & 0x3F));
        }
    }
} // namespace

// Writes one byte per decoded code point, so the cut at maxBytes cannot split a character. U+2022
// is found at index 37 and written as 0xA5.
std::string utf8ToMacRoman (const std::string& utf8, std::size_t maxBytes)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size() && out.size() < maxBytes)
    {
        const char32_t cp = decodeUtf8 (utf8, i);
        if (cp < 0x80)
        {
            out += (char) cp;
            continue;
        }
        // U+FFFD is not in the table, so malformed input also ends up as a question mark.
        char mapped = '?';
        for (int k = 0; k < 128; ++k)
        {
            if (macRomanHigh[k] == cp)
            {
                mapped = (char) (0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

std::string macRomanToUtf8 (const std::string& macRoman)
{
    std::string out;
    for (const char c : macRoman)
    {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative, pass
        // the ASCII test and miss the table.
        const auto byte = (unsigned char) c;
        appendUtf8 (out, byte < 0x80 ? (char32_t) byte : macRomanHigh[byte - 0x80]);
    }
    return out;
}
} // namespace zq

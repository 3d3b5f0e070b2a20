/*
 * Turns UTF-16 text into escaped UTF-8 for XML, and UTF-8 back into UTF-16. Both directions
 * replace what they cannot represent with '?' and go on, so neither can fail. Neither checks the
 * output's size or terminates it; the caller provides the room.
 */
#include "logs/xml_text.h"

#include "logs/gpx_format.h"

char* AppendXmlText(char* out, const WCHAR* text, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair and steps over its second half: 0xD83D 0xDE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF ||
                   (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
            // Half a pair and the control characters XML 1.0 forbids, NUL among them, would make
            // the document ill-formed.
            c = '?';
        }
        // Escaped characters go on to the next loop step; the rest fall through to the encoding
        // below.
        switch (c) {
            case '&':
                out = AppendText(out, "&amp;");
                continue;
            case '<':
                out = AppendText(out, "&lt;");
                continue;
            case '>':
                out = AppendText(out, "&gt;");
                continue;
            case '"':
                out = AppendText(out, "&quot;");
                continue;
            case '\r':  // a reader turns a bare one into a line feed
                out = AppendText(out, "&#13;");
                continue;
            default:
                break;
        }
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Writes at most `length` characters, since even a 4-byte sequence becomes only two.
int32_t DecodeUtf8(const char* text, int32_t length, WCHAR* out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int32_t count = 0;
    for (int32_t i = 0; i < length;) {
        const uint32_t lead = bytes[i];
        // The lead byte gives the number of bytes that follow; -1 marks a continuation byte with
        // no lead before it.
        const int32_t extra = lead < 0x80    ? 0
                              : lead >= 0xF0 ? 3
                              : lead >= 0xE0 ? 2
                              : lead >= 0xC0 ? 1
                                             : -1;
        uint32_t c = lead;
        // The length test must come first, as the loop below reads the following bytes.
        bool good = extra >= 0 && i + extra < length && lead < 0xF5;
        if (good && extra > 0) {
            // The mask keeps the lead's own bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = lead & (0x3F >> extra);
            for (int32_t k = 1; k <= extra; ++k) {
                if ((bytes[i + k] & 0xC0) != 0x80) good = false;
                c = (c << 6) | (bytes[i + k] & 0x3F);
            }
            // Refuses sequences longer than needed, such as C0 AF for 0x2F.
            const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
            if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) good = false;
        }
        if (!good) {
            out[count++] = '?';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out[count++] = static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
            out[count++] = static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[count++] = static_cast<WCHAR>(c);
        }
        i += extra + 1;
    }
    return count;
}

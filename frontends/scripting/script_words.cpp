/*
 * Turns a script line into words and turns bytes back into quoted text. Escapes and quotes are
 * resolved while the line is split, so number parsing sees finished text and learns only from a
 * flag that quotes were used. The quoting writes only escapes that the splitter understands, so
 * quoted output reads back as the same bytes. No state is kept between calls.
 */
#include "frontends/scripting/script_words.h"

#include <charconv>
#include <cstdio>

namespace script {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IsSpace(char c) {
    // A carriage return counts as space, so a line from a file with CR LF endings leaves no stray
    // character on its last word. A line feed does not, so the input must already be cut into
    // lines.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Words are appended without clearing `tokens` first, and after a failure it still holds the words
// before the bad one.
bool Tokenize(std::string_view line, Tokens& tokens, size_t& contentEnd, std::string& error) {
    contentEnd = line.size();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            contentEnd = i;
            return true;
        }
        Token token;
        // A # stops a bare word too: ab#c gives the word ab, and the outer loop then finds the #
        // and ends the line.
        while (i < n && !IsSpace(line[i]) && line[i] != '#') {
            if (line[i] != '"') {
                token.text += line[i++];
                continue;
            }
            // The flag is set even when nothing stands between the quotes, so "" becomes an empty
            // word rather than no word.
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    token.text += c;
                    continue;
                }
                // A backslash as the last character has nothing to escape. Leaving the loop with
                // `closed` still false reports an unterminated string.
                if (i >= n) break;
                char e = line[i++];
                switch (e) {
                    case 'r':
                        token.text += '\r';
                        break;
                    case 'n':
                        token.text += '\n';
                        break;
                    case 't':
                        token.text += '\t';
                        break;
                    case '\\':
                        token.text += '\\';
                        break;
                    case '"':
                        token.text += '"';
                        break;
                    case 'x': {
                        int high = i < n ? HexValue(line[i]) : -1;
                        int low = i + 1 < n ? HexValue(line[i + 1]) : -1;
                        if (high < 0 || low < 0) {
                            error = "\\x needs two hexadecimal digits";
                            return false;
                        }
                        // \x41 gives 4 * 16 + 1 = 65, the letter A. Exactly two digits are taken,
                        // so a digit after them is ordinary text.
                        token.text += static_cast<char>(high * 16 + low);
                        i += 2;
                        break;
                    }
                    default:
                        error = std::string("unknown escape \\") + e;
                        return false;
                }
            }
            if (!closed) {
                error = "unterminated string";
                return false;
            }
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool ParseInteger(const Token& token, int64_t low, int64_t high, int64_t& value) {
    if (token.quoted) return false;
    std::string_view text = token.text;
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    int base = 10;
    // The length test leaves a lone 0x to the decimal parser, which stops at the x and so refuses
    // it. The sign is already gone, so -0x10 reads as -16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // Stopping early means trailing characters, as in 12a. A second minus sign or a plus sign also
    // fails, as from_chars takes neither for an unsigned number.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    // With the magnitude capped here, the negation below cannot overflow. The lowest 64-bit value
    // is therefore not accepted.
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // `value` has been written even when the range test fails, so callers must go by the result.
    return value >= low && value <= high;
}

std::string QuoteText(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast keeps bytes from 0x80 up out of this branch where char is signed.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02X",
                                  static_cast<unsigned char>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace script

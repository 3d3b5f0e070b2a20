// The words of a script line: bare or in double quotes with escapes, and the quoting that
// writes bytes back the same way in messages and transcripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct Token {
    std::string text;
    bool quoted = false;  // some part of it was written in quotes
};
using Tokens = std::vector<Token>;

bool IsSpace(char c);

// Splits a line into words. Quoted parts and bare parts that touch make one word, so
// name="a b" is the single word name=a b. A # outside quotes ends the line's content, at
// `contentEnd`. False, with `error`, for a bad escape or an unterminated string.
bool Tokenize(std::string_view line, Tokens& tokens, size_t& contentEnd, std::string& error);

// Decimal or 0x-prefixed hexadecimal, optionally negative, within [low, high]; never quoted.
bool ParseInteger(const Token& token, int64_t low, int64_t high, int64_t& value);

// The bytes as a script writes them: in double quotes, with \\ \" \r \n \t and \xNN escapes
// for control bytes. Bytes from 0x80 up are kept as they are (UTF-8 text stays readable).
std::string QuoteText(std::string_view bytes);

}  // namespace script

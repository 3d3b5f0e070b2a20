// Receiver sentences for the tests: the text between '$' and '*' made whole.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

// The sentence with its checksum and line end.
inline std::string Sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

}  // namespace testing_support

// Wide (UTF-16) texts to and from UTF-8: for paths, for front ends, and for the program's
// state dump.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace platform

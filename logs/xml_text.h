// Wide texts as the text of XML elements, and back, for the notebook's GPX.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The UTF-8 of `count` wide characters with &, <, >, " and carriage returns as references;
// characters XML cannot hold (other control characters, lone surrogates) become "?". At most
// 6 bytes a character.
char* AppendXmlText(char* out, const WCHAR* text, int32_t count);
constexpr int32_t kXmlBytesPerCharacter = 6;
// The wide characters of `length` bytes of UTF-8 (as the XML reader delivers texts) into
// `out`, which has room for `length`; returns how many. Bytes that are no UTF-8 become "?".
int32_t DecodeUtf8(const char* text, int32_t length, WCHAR* out);

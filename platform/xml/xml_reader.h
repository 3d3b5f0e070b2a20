// Reading XML, by expat. The reader hands elements and their texts to the caller as it meets
// them; it never loads anything from outside the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

// What a parse calls. Names are the namespace, a space and the local name, or the local name
// alone outside any namespace; attributes are names and values in turn, ended by a null. Text
// comes in pieces, entities and character references resolved. A call that returns FALSE
// stops the parse, which then fails.
struct XmlHandler {
    void* context;
    BOOL (*startElement)(void* context, const char* name, const char** attributes);
    BOOL (*endElement)(void* context, const char* name);
    BOOL (*text)(void* context, const char* text, int32_t length);
};

// What expat holds while it parses is kept within a few MB, whatever the document: one record
// per open element, and each piece of markup (a tag, a comment) whole until it ends.
constexpr int32_t kDeepestXml = 64;
constexpr size_t kLongestXmlMarkup = 1 << 20;  // also the names of the open elements together

// Parses `length` bytes as one XML document. FALSE when they are not well-formed, declare a
// document type (no GPX needs one, and it is how entity expansion bombs come in), nest elements
// deeper than kDeepestXml, hold a piece of markup longer than kLongestXmlMarkup, or a handler
// stopped the parse.
BOOL ParseXml(const char* bytes, size_t length, const XmlHandler& handler);

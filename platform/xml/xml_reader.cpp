#include "platform/xml/xml_reader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>

namespace {

// The document is fed in pieces of this size; expat copies each into a buffer of its own.
constexpr size_t kPiece = 256 << 10;

struct Parse {
    XML_Parser parser;
    const XmlHandler* handler;
    bool stopped;
    int32_t depth;
    size_t openNameBytes;  // the names of the open elements, which expat keeps meanwhile
    size_t reported;       // where the last piece of markup or text that expat reported ended
};

// XML_FALSE makes the stop final, not a pause to resume. expat may still deliver an event after
// it, such as the end of an empty element, so the callbacks test `stopped` before they reach the
// handler.
void Stop(Parse& parse) {
    if (parse.stopped) return;
    parse.stopped = true;
    XML_StopParser(parse.parser, XML_FALSE);
}

// FALSE for a piece of markup past kLongestXmlMarkup.
bool Note(Parse& parse) {
    const int count = XML_GetCurrentByteCount(parse.parser);
    parse.reported =
        static_cast<size_t>(XML_GetCurrentByteIndex(parse.parser)) + static_cast<size_t>(count);
    return static_cast<size_t>(count) <= kLongestXmlMarkup;
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& parse = *static_cast<Parse*>(data);
    if (parse.stopped) return;
    parse.openNameBytes += std::strlen(name);
    if (!Note(parse) || ++parse.depth > kDeepestXml || parse.openNameBytes > kLongestXmlMarkup) {
        return Stop(parse);
    }
    if (parse.handler->startElement != nullptr &&
        !parse.handler->startElement(parse.handler->context, name, attributes)) {
        Stop(parse);
    }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto& parse = *static_cast<Parse*>(data);
    if (parse.stopped) return;
    parse.openNameBytes -= std::strlen(name);
    --parse.depth;
    if (!Note(parse)) return Stop(parse);
    if (parse.handler->endElement != nullptr &&
        !parse.handler->endElement(parse.handler->context, name)) {
        Stop(parse);
    }
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto& parse = *static_cast<Parse*>(data);
    if (parse.stopped) return;
    Note(parse);  // text comes in pieces of expat's buffer: its length is no markup's
    if (parse.handler->text != nullptr &&
        !parse.handler->text(parse.handler->context, text, length)) {
        Stop(parse);
    }
}

// Everything else that expat reports: comments, processing instructions, the declaration.
void XMLCALL OnOther(void* data, const XML_Char*, int) {
    auto& parse = *static_cast<Parse*>(data);
    if (!parse.stopped && !Note(parse)) Stop(parse);
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Stop(*static_cast<Parse*>(data));
}

}  // namespace

BOOL ParseXml(const char* bytes, size_t length, const XmlHandler& handler) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    if (parser == nullptr) return FALSE;
    Parse parse{parser, &handler, false, 0, 0, 0};
    XML_SetUserData(parser, &parse);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetDefaultHandlerExpand(parser, OnOther);
    XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    bool ok = true;
    // expat takes an int length: feed a large document in pieces.
    size_t fed = 0;
    do {
        const size_t piece = std::min(length - fed, kPiece);
        const bool last = fed + piece == length;
        ok = XML_Parse(parser, bytes + fed, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) ==
             XML_STATUS_OK;
        fed += piece;
        // A piece of markup that has not ended yet is kept whole in expat's buffer.
        if (fed - parse.reported > kLongestXmlMarkup) ok = false;
    } while (ok && !parse.stopped && fed < length);
    XML_ParserFree(parser);
    return ok && !parse.stopped ? TRUE : FALSE;
}

/*
 * Feeds a block of memory to expat and passes what it meets to the caller's handler. A Parse on
 * ParseXml's stack, given to expat as user data, is the state the callbacks share: OnStart, OnEnd
 * and OnText forward to the handler, and a refusal from it, or a document type, goes to Stop. The
 * stopped flag then ends the feeding loop and makes the result FALSE.
 */
#include "platform/xml/xml_reader.h"

#include <expat.h>

#include <algorithm>

namespace {

struct Parse {
    XML_Parser parser;
    const XmlHandler* handler;
    bool stopped;
};

// XML_FALSE makes the stop final, not a pause to resume. expat may still deliver an event after
// it, such as the end of an empty element, so the callbacks test `stopped` before they reach the
// handler.
void Stop(Parse& parse) {
    if (parse.stopped) return;
    parse.stopped = true;
    XML_StopParser(parse.parser, XML_FALSE);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& parse = *static_cast<Parse*>(data);
    if (parse.stopped) return;
    if (parse.handler->startElement != nullptr &&
        !parse.handler->startElement(parse.handler->context, name, attributes)) {
        Stop(parse);
    }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto& parse = *static_cast<Parse*>(data);
    if (parse.stopped) return;
    if (parse.handler->endElement != nullptr &&
        !parse.handler->endElement(parse.handler->context, name)) {
        Stop(parse);
    }
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto& parse = *static_cast<Parse*>(data);
    if (parse.stopped) return;
    if (parse.handler->text != nullptr &&
        !parse.handler->text(parse.handler->context, text, length)) {
        Stop(parse);
    }
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Stop(*static_cast<Parse*>(data));
}

}  // namespace

BOOL ParseXml(const char* bytes, size_t length, const XmlHandler& handler) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    if (parser == nullptr) return FALSE;
    Parse parse{parser, &handler, false};
    XML_SetUserData(parser, &parse);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    bool ok = true;
    // expat takes an int length: feed a large document in pieces.
    constexpr size_t kPiece = 1 << 20;
    // The body runs once even for zero bytes, so expat gets its final call and reports the missing
    // root element. 2,500,000 bytes go as 1,048,576, 1,048,576 and 402,848, the last marked final.
    do {
        const size_t piece = std::min(length, kPiece);
        const bool last = piece == length;
        ok = XML_Parse(parser, bytes, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) ==
             XML_STATUS_OK;
        bytes += piece;
        length -= piece;
    } while (ok && !parse.stopped && length > 0);
    XML_ParserFree(parser);
    return ok && !parse.stopped ? TRUE : FALSE;
}

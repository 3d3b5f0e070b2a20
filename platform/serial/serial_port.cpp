// Serial handles: "COM1:" to "COM9:" opened on their sources, with the device's line record.
#include "platform/files/files.h"
#include "platform/files/handles.h"
#include "platform/installed_front_end.h"
#include "platform/serial/read_cut.h"

namespace platform {

int SerialPortNumber(std::u16string_view name) {
    if (name.size() != 5 || name[4] != u':' || name[3] < u'1' || name[3] > u'9') return 0;
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    if (upper(name[0]) != u'C' || upper(name[1]) != u'O' || upper(name[2]) != u'M') return 0;
    return name[3] - u'0';
}

HANDLE OpenSerialPort(int port) {
    // A port is held by one handle at a time, as on the device.
    for (const auto& [handle, object] : Handles()) {
        auto* open = dynamic_cast<SerialPortObject*>(object.get());
        if (open != nullptr && open->port == port) return INVALID_HANDLE_VALUE;
    }
    std::unique_ptr<SerialSource> source = OpenSerialSource(port);
    if (source == nullptr) return INVALID_HANDLE_VALUE;

    auto object = std::make_unique<SerialPortObject>();
    object->port = port;
    object->name = "COM" + std::to_string(port);
    object->dcb.DCBlength = sizeof(DCB);
    object->dcb.flags = 1;  // binary mode
    object->source = std::move(source);
    return AddHandle(std::move(object));
}

}  // namespace platform

using platform::HandleAs;
using platform::SerialPortObject;

BOOL GetCommState(HANDLE port, DCB* dcb) {
    auto* object = HandleAs<SerialPortObject>(port);
    if (object == nullptr || dcb == nullptr) return FALSE;
    platform::LineSettings line;
    if (!object->source->GetLine(line)) return FALSE;
    object->dcb.BaudRate = line.baudRate;
    object->dcb.ByteSize = line.byteSize;
    object->dcb.Parity = line.parity;
    object->dcb.StopBits = line.stopBits;
    *dcb = object->dcb;
    return TRUE;
}

BOOL SetCommState(HANDLE port, DCB* dcb) {
    auto* object = HandleAs<SerialPortObject>(port);
    if (object == nullptr || dcb == nullptr) return FALSE;
    if (dcb->ByteSize < 5 || dcb->ByteSize > 8 || dcb->Parity > EVENPARITY ||
        (dcb->StopBits != ONESTOPBIT && dcb->StopBits != TWOSTOPBITS) || dcb->BaudRate == 0) {
        return FALSE;
    }
    platform::LineSettings line{dcb->BaudRate, dcb->ByteSize, dcb->Parity, dcb->StopBits};
    if (!object->source->SetLine(line)) return FALSE;
    object->dcb = *dcb;
    object->dcb.DCBlength = sizeof(DCB);
    return TRUE;
}

BOOL PurgeComm(HANDLE port, DWORD flags) {
    auto* object = HandleAs<SerialPortObject>(port);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (flags & PURGE_RXCLEAR) {
        // A purge may wait for the end of a burst in progress: the window stays alive as
        // during a read, and the person may cut it short as a read.
        platform::SerialSource* source = object->source.get();
        auto purge = [source] { source->Purge(); };
        platform::BeginRead(source);
        if (auto* frontEnd = platform::InstalledFrontEnd()) {
            frontEnd->WhileReading(purge);
        } else {
            purge();
        }
        if (platform::EndRead()) {
            SetLastError(ERROR_OPERATION_ABORTED);
            return FALSE;
        }
    }
    return TRUE;
}

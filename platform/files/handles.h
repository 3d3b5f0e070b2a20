// The objects behind file and serial handles. Internal to platform/.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/serial/serial.h"
#include "platform/serial/serial_source.h"

namespace platform {

struct KernelObject {
    virtual ~KernelObject() = default;
};

// The open files and ports by handle; closing a handle frees its object.
std::map<void*, std::unique_ptr<KernelObject>>& Handles();

struct FileObject : KernelObject {
    int fd = -1;
    ~FileObject() override;
};

struct SerialPortObject : KernelObject {
    int port = 0;      // 1 to 9
    std::string name;  // "COM1"
    std::unique_ptr<SerialSource> source;
    DCB dcb{};
};

HANDLE AddHandle(std::unique_ptr<KernelObject> object);

template <typename T>
T* HandleAs(HANDLE handle) {
    auto& handles = Handles();
    auto it = handles.find(handle);
    return it == handles.end() ? nullptr : dynamic_cast<T*>(it->second.get());
}

// "COM1:" to "COM9:" (the letters in any case) give 1 to 9; anything else 0.
int SerialPortNumber(std::u16string_view name);
HANDLE OpenSerialPort(int port);

}  // namespace platform

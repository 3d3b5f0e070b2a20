/*
 * Finds an edition's resources by number, scanning the tables of the ResourceModule that the
 * instance handle points at; the first entry with the number wins. The finders return pointers
 * into those tables, so the caller owns nothing and a result is good only as long as the table
 * behind it. LoadStringW differs: it copies the text into the caller's buffer.
 */
#include "platform/resources/resources.h"

#include "platform/windows/windowing.h"

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferSize) {
    if (instance == nullptr || buffer == nullptr || bufferSize <= 0) return 0;
    for (const StringResource& string : instance->strings) {
        if (string.id != id) continue;
        int length = 0;
        // Stops one unit short to leave room for the terminator: "Hello" with bufferSize 4 is cut
        // to "Hel" and returns 3.
        while (string.text[length] != 0 && length < bufferSize - 1) {
            buffer[length] = string.text[length];
            ++length;
        }
        buffer[length] = 0;
        return length;
    }
    return 0;  // the buffer keeps what it held
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr || !IS_INTRESOURCE(name)) return nullptr;
    auto id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    for (const AcceleratorTable& table : instance->accelerators) {
        if (table.id == id) return &table;
    }
    return nullptr;
}

HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
    // The type is a number in pointer form, so it is compared as a number and never read through.
    if (instance == nullptr || !IS_INTRESOURCE(name) ||
        reinterpret_cast<uintptr_t>(type) != reinterpret_cast<uintptr_t>(RT_DIALOG)) {
        return nullptr;
    }
    auto id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    for (const DialogTemplate& dialog : instance->dialogs) {
        if (dialog.id == id) return &dialog;
    }
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
    // The found pointer already is the template, so a null from FindResourceW passes through as
    // null.
    return instance != nullptr ? resource : nullptr;
}

namespace platform {

const MenuResource* FindMenu(HINSTANCE instance, UINT id) {
    if (instance == nullptr) return nullptr;
    for (const MenuResource& menu : instance->menus) {
        if (menu.id == id) return &menu;
    }
    return nullptr;
}

const MenuBarResource* FindMenuBar(HINSTANCE instance, UINT id) {
    if (instance == nullptr) return nullptr;
    for (const MenuBarResource& bar : instance->menuBars) {
        if (bar.id == id) return &bar;
    }
    return nullptr;
}

}  // namespace platform

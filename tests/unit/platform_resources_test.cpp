// Strings and accelerators of a resource module.
#include <gtest/gtest.h>

#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "tests/unit/fake_frontend.h"

namespace {

// Exercises string lookup and accelerator translation on a small resource module built from
// constant arrays. The strings are copied into caller buffers of different sizes, and the
// accelerators are run through a table of key messages. A window procedure collects the WM_COMMAND
// parameters that a translation sends, and the test compares them with the table entry that should
// have matched.
constexpr StringResource strings[] = {{1, u"vela5"}, {3, u"VELA5"}};
// Entries with FVIRTKEY match virtual keys in key-down messages; the '/' entry lacks it and
// matches a character message.
constexpr ACCEL keys[] = {
    {FVIRTKEY | FCONTROL, 'A', 40003},
    {FVIRTKEY | FALT, VK_F4, 40002},
    {FALT, '/', 40004},
};
constexpr AcceleratorTable tables[] = {{3, keys}};
const ResourceModule module = {strings, tables};

TEST(Resources, LoadStringCopiesCutsAndLeavesTheBufferWhenMissing) {
    WCHAR buffer[100] = u"ROVINA";
    EXPECT_EQ(LoadStringW(&module, 3, buffer, 100), 5);
    EXPECT_EQ(std::u16string_view(buffer), u"VELA5");

    WCHAR small[3];
    // Three units hold two characters and the terminator, so "vela5" is cut to "ve" and the count
    // returned excludes the terminator.
    EXPECT_EQ(LoadStringW(&module, 1, small, 3), 2);
    EXPECT_EQ(std::u16string_view(small), u"ve");

    WCHAR kept[100] = u"ROVINA";
    // An unknown id returns 0 and leaves the earlier contents in place, so a caller can preload a
    // default.
    EXPECT_EQ(LoadStringW(&module, 7, kept, 100), 0);
    EXPECT_EQ(std::u16string_view(kept), u"ROVINA");
}

std::vector<WPARAM> commands;

LRESULT RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) commands.push_back(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(Resources, AcceleratorsMatchKeyAndExactModifiers) {
    testing_support::FakeFrontEnd frontEnd;
    testing_support::ResetAll(frontEnd);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordCommands;
    windowClass.lpszClassName = u"ACCEL";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"ACCEL", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    HACCEL table = LoadAcceleratorsW(&module, MAKEINTRESOURCEW(3));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAcceleratorsW(&module, MAKEINTRESOURCEW(4)), nullptr);

    struct Case {
        UINT message;
        WPARAM key;
        DWORD modifiers;
        int translated;
        WORD command;
    };
    const Case cases[] = {
        {WM_KEYDOWN, 'A', MOD_CONTROL, 1, 40003},
        {WM_KEYDOWN, 'A', 0, 0, 0},                        // no Ctrl
        {WM_KEYDOWN, 'A', MOD_CONTROL | MOD_SHIFT, 0, 0},  // an extra modifier
        {WM_KEYDOWN, 'Q', MOD_CONTROL, 0, 0},              // not in this table
        {WM_SYSKEYDOWN, VK_F4, MOD_ALT, 1, 40002},
        {WM_SYSCHAR, '/', MOD_ALT, 1, 40004},  // a character entry
        {WM_CHAR, '/', 0, 0, 0},
        {WM_KEYUP, 'A', MOD_CONTROL, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a command left by the previous one cannot count as a match.
        commands.clear();
        MSG message{window, c.message, c.key, 0, 0, {0, 0}, c.modifiers};
        EXPECT_EQ(TranslateAcceleratorW(window, table, &message), c.translated)
            << "key " << c.key << " modifiers " << c.modifiers;
        if (c.translated) {
            // The command has arrived by the time the call returns, so no message loop is needed.
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(LOWORD(commands[0]), c.command);
            EXPECT_EQ(HIWORD(commands[0]), 1);  // from an accelerator
        } else {
            EXPECT_TRUE(commands.empty());
        }
    }
    platform::ResetPlatform();
}

}  // namespace

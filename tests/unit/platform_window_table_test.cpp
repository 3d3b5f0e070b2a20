// The table of windows: a destroyed window's record goes, with its controls and their texts,
// and its handle never names a window made after it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/windows/window_table.h"
#include "tests/unit/fake_frontend.h"

namespace {

using testing_support::FakeFrontEnd;

int messagesToPlain = 0;  // what the windows of class PLAIN were sent

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++messagesToPlain;
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr DialogControl kControls[] = {
    {DialogControlKind::Static, 10, u"label", 4, 4, 80, 10},
    {DialogControlKind::Edit, 11, nullptr, 4, 16, 80, 30, ES_MULTILINE},
    {DialogControlKind::Button, IDOK, u"OK", 4, 50, 30, 14},
};
constexpr DialogTemplate kTemplate = {900, u"Churn", 0, 0, 90, 70, WS_POPUP | WS_CAPTION,
                                      0,   kControls};

// Fills the edit with a long text, as the notebook does, and is then cancelled by the front end.
BOOL FillingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        std::u16string text(4000, u'x');
        SetDlgItemTextW(dialog, 11, text.c_str());
        return TRUE;
    }
    return FALSE;
}

class WindowTable : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        messagesToPlain = 0;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PlainProc;
        windowClass.lpszClassName = u"PLAIN";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }
    void TearDown() override { platform::ResetPlatform(); }

    static HWND Create(HWND parent = nullptr) {
        return CreateWindowExW(0, u"PLAIN", u"plain", WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                               nullptr, nullptr);
    }

    FakeFrontEnd frontEnd;
};

TEST_F(WindowTable, AFreedWindowsHandleNeverReachesTheWindowsMadeAfterIt) {
    HWND main = Create();
    std::set<HWND> handles{main};
    HWND previous = nullptr;
    for (int i = 0; i < 1000; ++i) {
        HWND window = Create(main);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(handles.insert(window).second) << "handle given twice, at window " << i;
        if (previous != nullptr) {
            // The window before, freed: its handle is refused everywhere.
            int sent = messagesToPlain;
            EXPECT_EQ(SendMessageW(previous, WM_COMMAND, 1, 0), 0);
            EXPECT_EQ(PostMessageW(previous, WM_COMMAND, 1, 0), FALSE);
            EXPECT_EQ(IsWindowVisible(previous), FALSE);
            EXPECT_EQ(ShowWindow(previous, SW_HIDE), FALSE);
            EXPECT_EQ(DestroyWindow(previous), FALSE);
            EXPECT_EQ(GetParent(previous), nullptr);
            EXPECT_EQ(messagesToPlain, sent);
            EXPECT_EQ(IsWindowVisible(window), TRUE);
        }
        ASSERT_EQ(DestroyWindow(window), TRUE);
        previous = window;
    }
    // A handle with its lowest bit set still names its window, as callers may pass it.
    EXPECT_EQ(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(main) | 1)),
              TRUE);
    EXPECT_EQ(platform::MainWindow(), main);
}

TEST_F(WindowTable, DialogsAndTheirControlsAreFreedWhenTheyEnd) {
    HWND main = Create();
    const size_t liveBefore = platform::Windows().live.size();
    HWND lastDialog = nullptr;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kTemplate, main, FillingProc, 0), IDCANCEL);
        ASSERT_EQ(frontEnd.dialogs.size(), static_cast<size_t>(i + 1));
        HWND dialog = frontEnd.dialogs.back().handle;
        EXPECT_NE(dialog, lastDialog);
        lastDialog = dialog;
        // Neither the dialog nor its controls outlive it, their texts with them.
        EXPECT_EQ(platform::Windows().live.size(), liveBefore);
        EXPECT_EQ(GetDlgItem(dialog, 11), nullptr);
    }
    // The records of a thousand dialogs took the room of one.
    EXPECT_LE(platform::Windows().windowSlots.size(), liveBefore + 1 + std::size(kControls));
    EXPECT_EQ(platform::MainWindow(), main);
}

}  // namespace

// Message order of the platform's windows, queue, paints and modal loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "tests/unit/fake_frontend.h"

namespace {

using testing_support::FakeFrontEnd;

// Checks the order in which a window procedure sees its messages, with a scripted front end
// standing behind the platform. The procedure appends a name for each message to a shared journal,
// and two of its commands add a second mark once a nested call has returned, so synchronous paints
// and modal loops show up as entries between the two. Tests create a window, post messages, drain
// the queue and compare the journal with an expected list. The journal and the paint switch are
// globals because the procedure receives no test object, so the fixture resets both before a test
// starts.
std::vector<std::string> journal;
// While false, the WM_PAINT handler returns without BeginPaint, so the window stays invalid and
// further paints remain due.
bool paintValidates = true;

std::string Name(UINT message) {
    switch (message) {
        case WM_CREATE:
            return "create";
        case WM_DESTROY:
            return "destroy";
        case WM_PAINT:
            return "paint";
        case WM_COMMAND:
            return "command";
        case WM_CLOSE:
            return "close";
        case WM_KEYDOWN:
            return "key";
        default:
            // A message without a name is recorded as its number, so an unexpected one still
            // breaks the comparison and can be identified.
            return std::to_string(message);
    }
}

LRESULT JournalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    journal.push_back(Name(message));
    if (message == WM_PAINT) {
        if (paintValidates) {
            PAINTSTRUCT paint;
            // BeginPaint is what validates the window; without this pair the paint request would
            // stay pending.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
        }
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 10) {
        // A handler that changes state and repaints at once.
        InvalidateRect(window, nullptr, FALSE);
        // Sends WM_PAINT back into this procedure before returning, so "paint" lands between
        // "command" and "after-update".
        UpdateWindow(window);
        journal.push_back("after-update");
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 11) {
        // Blocks in a modal loop that can dispatch to this same window, so paints made under the
        // box are journalled ahead of "after-box".
        MessageBoxW(window, u"text", u"Message", MB_OK);
        journal.push_back("after-box");
        return 0;
    }
    if (message == WM_DESTROY) {
        // The exit code travels in the wParam of WM_QUIT and comes back from RunLoop, which is how
        // a test knows the loop ended by destruction.
        PostQuitMessage(3);
        return 0;
    }
    // WM_CLOSE ends up here, and the default handling destroys the window; this is why "destroy"
    // follows "close".
    return DefWindowProcW(window, message, wParam, lParam);
}

class PlatformMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        journal.clear();
        paintValidates = true;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = JournalProc;
        windowClass.lpszClassName = u"TEST";
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its window class.
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }
    void TearDown() override { platform::ResetPlatform(); }

    // Passing 0 instead of the default style gives a window that is created hidden.
    HWND Create(DWORD style = WS_VISIBLE) {
        return CreateWindowExW(0, u"TEST", u"test", style, 0, 0, 240, 320, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // Runs the loop as a program's entry does until it quits.
    int RunLoop() {
        // GetMessageW returns 0 on WM_QUIT, leaving the exit code in message.wParam:
        // PostQuitMessage(3) makes this return 3.
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
        return static_cast<int>(message.wParam);
    }

    FakeFrontEnd frontEnd;
};

TEST_F(PlatformMessages, CreateSendsCreateInsideTheCallAndAShownWindowIsInvalid) {
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"create"}));
    UpdateWindow(window);
    EXPECT_EQ(journal, (std::vector<std::string>{"create", "paint"}));
    // Validated now: a second UpdateWindow sends nothing.
    UpdateWindow(window);
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(PlatformMessages, HiddenWindowIsNotPaintedUntilShown) {
    HWND window = Create(0);
    UpdateWindow(window);
    EXPECT_EQ(journal, (std::vector<std::string>{"create"}));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    EXPECT_EQ(journal.back(), "paint");
}

TEST_F(PlatformMessages, UpdateWindowPaintsSynchronouslyInsideTheHandler) {
    HWND window = Create();
    UpdateWindow(window);
    journal.clear();
    PostMessageW(window, WM_COMMAND, 10, 0);
    // Queued behind the command, so it is handled after the command's nested paint has finished.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(RunLoop(), 3);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"command", "paint", "after-update", "close", "destroy"}));
}

TEST_F(PlatformMessages, NoPaintIsHandedOutWhileNothingIsInvalid) {
    HWND window = Create();
    UpdateWindow(window);
    journal.clear();
    // A generous allowance that must stay untouched, because the window was validated above and no
    // paint is pending.
    frontEnd.paintsToHandOut = 100;
    EXPECT_EQ(RunLoop(), 0);  // the fake front end quits when it has nothing to deliver
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(frontEnd.paintsToHandOut, 100);
}

TEST_F(PlatformMessages, AWindowThatNeverValidatesIsPaintedWheneverTheQueueIsEmpty) {
    paintValidates = false;
    Create();
    // The allowance is what bounds the repeated paints: five handed out give five entries after
    // "create".
    frontEnd.paintsToHandOut = 5;
    RunLoop();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"create", "paint", "paint", "paint", "paint", "paint"}));
}

TEST_F(PlatformMessages, QueuedInputGoesBeforeThePendingPaint) {
    paintValidates = false;
    HWND window = Create();
    frontEnd.paintsToHandOut = 1;
    // The window has been invalid since its creation, yet the key posted later is delivered first.
    PostMessageW(window, WM_KEYDOWN, VK_LEFT, 0);
    RunLoop();
    EXPECT_EQ(journal, (std::vector<std::string>{"create", "key", "paint"}));
}

TEST_F(PlatformMessages, PaintsContinueUnderAModalMessageBoxAndItsCloseInvalidates) {
    // The box is answered only after the front end has handed out two paints under it.
    class SlowAnswer : public FakeFrontEnd {
      public:
        platform::IdleAction Idle(bool paintPending) override {
            if (platform::ModalDepth() > 0) {
                // Paints are granted under the box until two have been counted; the next idle call
                // closes it, which lets MessageBoxW return.
                if (paintPending && paintsUnderBox < 2) {
                    ++paintsUnderBox;
                    return platform::IdleAction::Paint;
                }
                platform::CloseModal(IDOK);
                return platform::IdleAction::Continue;
            }
            return FakeFrontEnd::Idle(paintPending);
        }
        void OpenMessageBox(HWND, std::u16string_view, std::u16string_view, UINT) override {
            journal.push_back("box");
        }
        int paintsUnderBox = 0;
    } slow;
    platform::SetFrontEnd(&slow);
    paintValidates = false;
    HWND window = Create();
    PostMessageW(window, WM_COMMAND, 11, 0);
    // Spent by the base Idle after the box has closed, which accounts for the last "paint" in the
    // list.
    slow.paintsToHandOut = 1;
    RunLoop();
    EXPECT_EQ(journal, (std::vector<std::string>{"create", "command", "box", "paint", "paint",
                                                 "after-box", "paint"}));
}

TEST_F(PlatformMessages, ModalCloseInvalidatesAValidatedMainWindow) {
    HWND window = Create();
    UpdateWindow(window);
    journal.clear();
    MessageBoxW(window, u"hello", u"Message", MB_OK);
    ASSERT_EQ(frontEnd.boxes.size(), 1u);
    EXPECT_EQ(frontEnd.boxes[0].caption, "Message");
    EXPECT_EQ(frontEnd.boxes[0].text, "hello");
    EXPECT_EQ(frontEnd.boxes[0].modalDepth, 1);
    // The window was validated before the box opened, so this paint can come only from the box's
    // closing.
    UpdateWindow(window);
    EXPECT_EQ(journal, (std::vector<std::string>{"paint"}));
}

TEST_F(PlatformMessages, QuitInsideAModalEndsItAndReachesTheOuterLoop) {
    class QuitUnderBox : public FakeFrontEnd {
      public:
        void OpenMessageBox(HWND, std::u16string_view, std::u16string_view, UINT) override {
            // Posts the quit while the box is still open, so the modal loop has to end without
            // swallowing it.
            PostQuitMessage(9);
        }
    } quitter;
    platform::SetFrontEnd(&quitter);
    HWND window = Create();
    UpdateWindow(window);
    PostMessageW(window, WM_COMMAND, 11, 0);
    EXPECT_EQ(RunLoop(), 9);
    // The handler resumed and finished after the box, before the outer loop returned 9.
    EXPECT_EQ(journal.back(), "after-box");
}

TEST_F(PlatformMessages, DestroyedWindowGetsNoMoreMessages) {
    HWND window = Create();
    // Still queued when the window is destroyed, so it must be dropped and not dispatched.
    PostMessageW(window, WM_COMMAND, 1, 0);
    DestroyWindow(window);
    EXPECT_EQ(PostMessageW(window, WM_COMMAND, 1, 0), FALSE);
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, 1, 0), 0);
    RunLoop();
    EXPECT_EQ(journal, (std::vector<std::string>{"create", "destroy"}));
}

TEST_F(PlatformMessages, FindWindowMatchesClassAndTitle) {
    HWND window = Create();
    EXPECT_EQ(FindWindowW(u"TEST", u"test"), window);
    EXPECT_EQ(FindWindowW(u"TEST", u"other"), nullptr);
    EXPECT_EQ(FindWindowW(u"OTHER", nullptr), nullptr);
    // A window handle with its lowest bit set must be accepted as well.
    EXPECT_EQ(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1)),
              TRUE);
}

TEST_F(PlatformMessages, ScreenSizeComesFromTheFrontEnd) {
    platform::SetScreenSize(800, 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    platform::ScreenImage screen = platform::Screen();
    EXPECT_EQ(screen.pixels->size(), 800u * 480u);
    // A new screen is opaque white.
    EXPECT_EQ((*screen.pixels)[0], 0xFFFFFFFFu);
}

}  // namespace

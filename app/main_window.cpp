#include "app/main_window.h"

#include "app/command_dispatch.h"
#include "app/kept_settings.h"
#include "app/start_file.h"
#include "base/app_state.h"
#include "logs/journal_folder.h"
#include "logs/journal_recovery.h"
#include "logs/track_recorder.h"
#include "resources/command_ids.h"

int AppMain(HINSTANCE instance, int showCommand) {
    if (!InitMainWindow(instance, showCommand)) return 0;
    NamePortsInMenu();
    RestoreKeptSettings(appState.mainWindow);
    MarkChoicesInForce();
    LPCWSTR startFile = GetCommandLineW();
    if (startFile != nullptr && startFile[0] != 0) OpenStartFile(startFile);
    RecoverJournals(appState.mainWindow);
    CloseCutTrackFiles();
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0)) {
        if (TranslateAcceleratorW(message.hwnd, accelerators, &message) == 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The poll at the end of the message reports nothing: a journal that stopped being
        // written, or is written again, and a track that waits in memory are told here.
        if (IsWindowVisible(appState.mainWindow)) {
            ReportJournalWriting(appState.mainWindow);
            ReportTrackWriting(appState.mainWindow);
        }
        KeepSettingsAfterMessage();
        MarkChoicesInForce();
    }
    CloseJournals();  // a clean end: the journals are kept under their dated names
    return static_cast<int>(message.wParam);
}

void RegisterMainWindowClass(HINSTANCE instance, LPCWSTR className) {
    WNDCLASSW windowClass{};
    // A change of width or height invalidates the whole window.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_ICON));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
}

// vela5 and its siblings: the program in a Qt window covering the screen.
#include <QApplication>
#include <QString>
#include <cstdio>

#include "app/kept_settings.h"
#include "app/program_entry.h"
#include "frontends/qt/play_command.h"
#include "frontends/qt/qt_frontend.h"
#include "frontends/qt/window_style.h"
#include "platform/frontend.h"
#include "resources/command_ids.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qtfront::UseWindowStyle();
    // The program ends when its own loop does, not when Qt's last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The installed menu entry has the executable's name; desktops take the window's icon from it.
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
    if (qtfront::IsPlayCommand(argc, argv)) return qtfront::RunPlayCommand(argc, argv);
    bool recover = false;
    bool defaults = false;
    const char* startFile = nullptr;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--recover") {
            recover = true;
        } else if (QByteArray(argv[i]) == "--defaults") {
            defaults = true;
        } else {
            startFile = argv[i];
            ++files;
        }
    }
    if (files > 1) {
        std::fprintf(stderr,
                     "usage: %s [--recover] [--defaults] [FILE]   (--recover: the logs' last"
                     " journals back; --defaults: this run at the defaults, the kept settings"
                     " left as they are; FILE: a map image, a tiled map (MBTiles, GeoPackage,"
                     " tile folder, GeoTIFF with overviews), or a .shp shapefile set to open)\n",
                     QCoreApplication::applicationName().toUtf8().constData());
        return 2;
    }

    QSize screen = qtfront::ChosenScreenSize();
    ResetAppState();
    if (recover) RequestJournalRecovery();
    ShowStatusStrip();  // the window shows the strip; scripts turn it on through the menu
    if (!defaults) UseKeptSettings();
    platform::SetScreenSize(screen.width(), screen.height());
    if (startFile != nullptr) {
        platform::SetCommandLine(QString::fromLocal8Bit(startFile).toStdU16String());
    }
#if !EDITION_ROVINA2
    // A second start by the same user then finds this window and raises it; rovina2 opens a
    // second window instead and has nothing to find.
    platform::ShareWindowsAcrossProcesses(true);
#endif
    qtfront::QtFrontEnd frontEnd(screen);
#if !EDITION_ROVINA2
    frontEnd.SetZoomCommands(IDM_LEVEL_IN, IDM_LEVEL_OUT);  // rovina2 has no levels
#endif
    frontEnd.Start();
    return AppMain(&editionResources, SW_SHOW);
}

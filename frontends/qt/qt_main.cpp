// vela5 and its siblings: the program in a Qt window covering the screen.
#include <QApplication>
#include <QString>
#include <iostream>

#include "frontends/qt/play_command.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/frontend.h"
#include "app/program_entry.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program ends when its own loop does, not when Qt's last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The installed menu entry has the executable's name; desktops take the window's icon from it.
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
    if (qtfront::IsPlayCommand(argc, argv)) return qtfront::RunPlayCommand(argc, argv);
    if (argc > 2) {
        std::cerr << "usage: " << QCoreApplication::applicationName().toStdString()
                  << " [FILE]   (a map image or a .shp shapefile set to open)\n";
        return 2;
    }

    QSize screen = qtfront::ChosenScreenSize();
    ResetAppState();
    platform::SetScreenSize(screen.width(), screen.height());
    if (argc == 2) platform::SetCommandLine(QString::fromLocal8Bit(argv[1]).toStdU16String());
#if !EDITION_ROVINA2
    // A second start by the same user then finds this window and raises it; rovina2 opens a
    // second window instead and has nothing to find.
    platform::ShareWindowsAcrossProcesses(true);
#endif
    qtfront::QtFrontEnd frontEnd(screen);
    frontEnd.Start();
    return AppMain(&editionResources, SW_SHOW);
}

// vela5 and its siblings: the program in a Qt window covering the screen.
#include <QApplication>

#include "platform/frontend.h"
#include "platform/program_entry.h"
#include "platform/qt/qt_frontend.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program ends when its own loop does, not when Qt's last window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    QSize screen = qtfront::ChosenScreenSize();
    ResetAppState();
    platform::SetScreenSize(screen.width(), screen.height());
    qtfront::QtFrontEnd frontEnd(screen);
    frontEnd.Start();
    return AppMain(&editionResources, SW_SHOW);
}

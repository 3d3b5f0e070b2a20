// A plain Qt 6 window of the program's size, and nothing else: the start-up that the program's
// is measured beside (bench/first_frame.sh). Given a text, the window shows it in a label, for
// what drawing any text costs a start (Qt's font database, fontconfig, FreeType, HarfBuzz).
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("trivial_window");
    window.resize(240, 320);
    if (argc > 1) {
        auto* label = new QLabel(QString::fromLocal8Bit(argv[1]), &window);
        label->setWordWrap(true);
        label->setGeometry(10, 10, 220, 100);
    }
    window.show();
    return application.exec();
}

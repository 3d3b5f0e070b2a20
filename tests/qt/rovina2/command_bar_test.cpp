// The rovina2 command bar: menu 102 along the top with this edition's identifiers and "&"
// letters, Alt+letter opening a pop-up or sending a command, the close button sending WM_CLOSE,
// and the bar shown and hidden by CommandBar_Show.
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "platform/resources/resources.h"
#include "platform/shell/shell.h"
#include "resources/command_ids.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::RecordingWindow;

class CommandBar : public qt_testing::QtFrontEndTest {
  protected:
    void SetUp() override {
        QtFrontEndTest::SetUp();
        window = RecordingWindow::Create();
        ASSERT_NE(window, nullptr);
        bar = CommandBar_Create(&editionResources, window, 1);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(CommandBar_InsertMenubar(bar, &editionResources, IDR_MENU, 0));
        ASSERT_TRUE(CommandBar_AddAdornments(bar, 0, 0));
        shown = qobject_cast<QMenuBar*>(frontEnd->CommandBar());
        ASSERT_NE(shown, nullptr);
    }
    // The commands that reached the window: what is queued is dispatched first.
    static std::vector<WORD> Delivered() {
        PostQuitMessage(0);
        qt_testing::RunLoop();
        return RecordingWindow::commands;
    }
    QToolButton* CloseButton() const { return shown->findChild<QToolButton*>("commandBarClose"); }
    // The item at a path of texts as the bar shows them, "&" included.
    QAction* Find(const QStringList& path) const {
        QList<QAction*> level = shown->actions();
        QAction* found = nullptr;
        for (const QString& text : path) {
            found = nullptr;
            for (QAction* action : level) {
                // A port is found by its number, whatever source it names.
                if (action->text() == text || action->text().startsWith(text + " ")) found = action;
            }
            if (found == nullptr) return nullptr;
            level = found->menu() != nullptr ? found->menu()->actions() : QList<QAction*>{};
        }
        return found;
    }

    HWND window = nullptr;
    HWND bar = nullptr;
    QMenuBar* shown = nullptr;
};

TEST_F(CommandBar, LiesAlongTheTopWithItsCloseButtonAndFollowsCommandBarShow) {
    ASSERT_TRUE(shown->isVisible());  // a new bar is visible until the program hides it
    EXPECT_EQ(shown->geometry().top(), 0);
    EXPECT_EQ(shown->width(), kWidth);
    ASSERT_NE(CloseButton(), nullptr);
    EXPECT_TRUE(CloseButton()->isVisible());
    EXPECT_GT(CloseButton()->mapTo(shown, QPoint(0, 0)).x(), kWidth / 2);  // at the right end

    EXPECT_TRUE(CommandBar_Show(bar, FALSE));
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(platform::Shell().commandBarVisible);
    EXPECT_TRUE(CommandBar_Show(bar, TRUE));
    EXPECT_TRUE(shown->isVisible());
    DestroyWindow(bar);
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(CommandBar, WithoutAdornmentsThereIsNoCloseButton) {
    DestroyWindow(bar);
    bar = CommandBar_Create(&editionResources, window, 1);
    ASSERT_TRUE(CommandBar_InsertMenubar(bar, &editionResources, IDR_MENU, 0));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(CloseButton()->isVisible());
}

TEST_F(CommandBar, TheCloseButtonClosesTheMainWindow) {
    CloseButton()->click();
    PostQuitMessage(0);
    qt_testing::RunLoop();
    // The recorder leaves WM_CLOSE to DefWindowProcW, which destroys the window.
    EXPECT_EQ(platform::MainWindow(), nullptr);
    EXPECT_TRUE(RecordingWindow::commands.empty());
}

// Walks the shown tree beside the resource's: same texts, same pop-ups, and each item
// triggered sends its own identifier.
void ExpectSameTree(const QList<QAction*>& actions, std::span<const MenuItem> items,
                    const QString& path, std::vector<WORD>& expected) {
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size())) << path.toStdString();
    for (size_t i = 0; i < items.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        QString text = QString::fromUtf16(items[i].text);
        QString where = path + "/" + text;
        // An item the program renamed (Set > Com names each port's source) shows that name.
        const auto named = platform::Shell().texts.find(items[i].id);
        const bool renamed = items[i].popup.empty() && named != platform::Shell().texts.end();
        EXPECT_EQ(action->text(), renamed ? QString::fromStdU16String(named->second) : text)
            << where.toStdString();
        if (!items[i].popup.empty()) {
            ASSERT_NE(action->menu(), nullptr) << where.toStdString();
            ExpectSameTree(action->menu()->actions(), items[i].popup, where, expected);
            continue;
        }
        EXPECT_EQ(action->menu(), nullptr) << where.toStdString();
        action->trigger();
        expected.push_back(static_cast<WORD>(items[i].id));
    }
}

TEST_F(CommandBar, CarriesMenu102WholeWithThisEditionsIdentifiers) {
    const MenuResource* menu = platform::FindMenu(&editionResources, IDR_MENU);
    ASSERT_NE(menu, nullptr);
    std::vector<WORD> expected;
    ExpectSameTree(shown->actions(), menu->items, "", expected);
    EXPECT_EQ(expected.size(), 96u);  // File 3, Set 23, Go Stop Track Clear, Tools 66
    EXPECT_EQ(Delivered(), expected);

    // Items as a person reaches them, against the numbers this edition sends.
    struct Case {
        QStringList path;
        int id;
    };
    const Case cases[] = {
        {{"&File", "Load"}, 40040},
        {{"&File", "&About"}, 40003},
        {{"&File", "E&xit"}, 40002},
        {{"Se&t", "Com", "1"}, 40038},
        {{"Se&t", "Com", "2"}, 40007},
        {{"Se&t", "Com", "9"}, 40014},
        {{"Se&t", "Baud", "4800"}, 40015},
        {{"Se&t", "Baud", "Force"}, 40056},
        {{"Se&t", "parity", "8N1"}, 40049},
        {{"Se&t", "parity", "7O1"}, 40054},
        {{"Se&t", "OFF"}, 40072},
        {{"&Go"}, 40027},
        {{"Stop"}, 40071},
        {{"Track"}, 40064},
        {{"Clear"}, 40073},
        {{"Tools", "x1/2"}, 40034},
        {{"Tools", "Invert"}, 40057},
        {{"Tools", "Track", "on"}, 40061},
        {{"Tools", "Track", "cursor"}, 40070},
        {{"Tools", "Autolog", "freq", "low"}, 40083},
        {{"Tools", "Autolog", "info"}, 40109},
        {{"Tools", "Autolog", "erase"}, 40084},
        {{"Tools", "Manlog"}, 40030},
        {{"Tools", "NMEA"}, 40039},
        {{"Tools", "Shape", "load"}, 40085},
        {{"Tools", "Shape", "size", "512"}, 40108},
        {{"Tools", "Shape", "text", "off"}, 40114},
        {{"Tools", "Shape", "pen color", "grey"}, 40096},
        {{"Tools", "Shape", "intensity", "dim"}, 40098},
        {{"Tools", "TbarON"}, 40058},
        {{"Tools", "TbarOFF"}, 40059},
    };
    for (const Case& c : cases) {
        QAction* item = Find(c.path);
        std::string where = c.path.join("/").toStdString();
        ASSERT_NE(item, nullptr) << where;
        EXPECT_EQ(item->data().toInt(), c.id) << where;
    }
}

TEST_F(CommandBar, AltWithAMnemonicLetterOpensItsPopUpOrSendsItsCommand) {
    QWidget* screen = frontEnd->Window();
    // Shortcuts go to the active window.
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    struct Case {
        Qt::Key key;
        const char* popUp;  // the pop-up that opens, or null for a command
    };
    const Case cases[] = {{Qt::Key_F, "&File"}, {Qt::Key_T, "Se&t"}, {Qt::Key_G, nullptr}};
    for (const Case& c : cases) {
        QTest::keyClick(screen, c.key, Qt::AltModifier);
        if (c.popUp == nullptr) continue;
        QMenu* popUp = Find({c.popUp})->menu();
        EXPECT_TRUE(popUp->isVisible()) << c.popUp;
        popUp->hide();
    }
    // "Tools" has no letter: Alt+O is a key for the program, not for the bar.
    QTest::keyClick(screen, Qt::Key_O, Qt::AltModifier);
    EXPECT_FALSE(Find({"Tools"})->menu()->isVisible());
    EXPECT_EQ(Delivered(), std::vector<WORD>{40027});
}

TEST_F(CommandBar, ItemsShowTheChecksAndNamesTheProgramGivesThem) {
    HMENU menu = GetShownMenu();
    ASSERT_NE(menu, nullptr);
    CheckMenuItem(menu, IDM_KEEP_SETTINGS, MF_CHECKED);
    SetMenuItemText(menu, IDM_COM9, u"9 sim");
    QAction* keep = Find({"Se&t", "Keep settings"});
    QAction* com9 = Find({"Se&t", "Com", "9"});
    ASSERT_TRUE(keep != nullptr && com9 != nullptr);
    EXPECT_TRUE(keep->isChecked());
    EXPECT_EQ(com9->text(), "9 sim");
    CheckMenuItem(menu, IDM_KEEP_SETTINGS, MF_UNCHECKED);
    EXPECT_FALSE(keep->isChecked());
}

}  // namespace

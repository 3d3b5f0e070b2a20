// The vela5 menu bar: its seven buttons along the bottom, shown as the shell says, and menu
// 102's whole tree with the command each item sends.
#include <QMenu>
#include <QPushButton>

#include "platform/resources/resources.h"
#include "platform/shell/shell.h"
#include "resources/command_ids.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::RecordingWindow;

class MenuBar : public qt_testing::QtFrontEndTest {
  protected:
    // The bar is made for the window, so the window has to exist first. A failed assertion here
    // keeps the test body from running with null handles.
    void SetUp() override {
        QtFrontEndTest::SetUp();
        window = RecordingWindow::Create();
        ASSERT_NE(window, nullptr);
        bar = qt_testing::CreateMenuBar(window);
        ASSERT_NE(bar, nullptr);
    }

    QList<QPushButton*> Buttons() const {
        return frontEnd->MenuBar()->findChildren<QPushButton*>(QString(),
                                                               Qt::FindDirectChildrenOnly);
    }
    QPushButton* Button(const QString& caption) const {
        for (QPushButton* button : Buttons()) {
            if (button->text() == caption) return button;
        }
        return nullptr;
    }
    static QMenu* MenuOf(QPushButton* button) {
        return button->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The drop-down of the button once it has been opened, as a person sees it, and closed.
    QMenu* Opened(const char* caption) {
        QPushButton* button = Button(caption);
        if (button == nullptr || MenuOf(button) == nullptr) return nullptr;
        button->click();
        MenuOf(button)->hide();
        return MenuOf(button);
    }
    // The commands that reached the window: what is queued is dispatched first.
    static std::vector<WORD> Delivered() {
        PostQuitMessage(0);
        qt_testing::RunLoop();
        return RecordingWindow::commands;
    }

    HWND window = nullptr;
    HWND bar = nullptr;
};

TEST_F(MenuBar, SevenButtonsAlongTheBottomShownAndHiddenAsTheShellSays) {
    QStringList captions;
    for (QPushButton* button : Buttons()) captions << button->text();
    EXPECT_EQ(captions, (QStringList{"File", "Set", "Go", "Stop", "Track", "Clear", "Tools"}));

    QWidget* shown = frontEnd->MenuBar();
    ASSERT_TRUE(shown->isVisible());  // a new bar is visible until the program hides it
    // QRect::bottom() is top + height - 1: a bar at y 600 that is 40 high has its bottom at 639,
    // the last row of a window 640 high.
    EXPECT_EQ(shown->geometry().bottom(), kHeight - 1);
    EXPECT_EQ(shown->width(), kWidth);
    QPushButton* previous = nullptr;
    for (QPushButton* button : Buttons()) {
        if (previous != nullptr) {
            EXPECT_GT(button->x(), previous->x()) << button->text().toStdString();
        }
        previous = button;
    }

    ShowWindow(bar, SW_HIDE);
    EXPECT_FALSE(shown->isVisible());
    ShowWindow(bar, SW_SHOW);
    EXPECT_TRUE(shown->isVisible());
    // The widget is still read after its platform window is destroyed, so the front end has to
    // hide it here and not delete it at once.
    DestroyWindow(bar);
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(MenuBar, PushButtonsSendTheirCommandsAndDropDownsOnlyOpenTheirMenus) {
    for (const char* caption : {"Go", "Stop", "Track", "Clear"}) {
        ASSERT_NE(Button(caption), nullptr) << caption;
        EXPECT_EQ(MenuOf(Button(caption)), nullptr) << caption;
        Button(caption)->click();
    }
    for (const char* caption : {"File", "Set", "Tools"}) {
        QMenu* menu = MenuOf(Button(caption));
        ASSERT_NE(menu, nullptr) << caption;
        // The menu has to be up when click() returns. A click that waited for a choice would hang
        // the test here.
        Button(caption)->click();
        EXPECT_TRUE(menu->isVisible()) << caption;
        menu->hide();
    }
    // The exact list, in click order, also shows that opening the three drop-downs sent nothing.
    EXPECT_EQ(Delivered(), (std::vector<WORD>{IDM_GO, IDM_STOP, IDM_TRACK, IDM_CLEAR}));
}

// Walks the shown menu beside the resource's tree: same texts, same pop-ups, and each item
// triggered sends its own identifier.
void ExpectSameTree(QMenu& shown, std::span<const MenuItem> items, const QString& path,
                    std::vector<WORD>& expected) {
    QList<QAction*> actions = shown.actions();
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
            ExpectSameTree(*action->menu(), items[i].popup, where, expected);
            continue;
        }
        EXPECT_EQ(action->menu(), nullptr) << where.toStdString();
        action->trigger();
        expected.push_back(static_cast<WORD>(items[i].id));
    }
}

// The item at a path of texts, as a person finds it.
QAction* Find(QMenu* menu, const QStringList& path) {
    QAction* found = nullptr;
    for (const QString& text : path) {
        if (menu == nullptr) return nullptr;
        found = nullptr;
        for (QAction* action : menu->actions()) {
            // A port is found by its number, whatever source it names.
            if (action->text() == text || action->text().startsWith(text + " ")) found = action;
        }
        if (found == nullptr) return nullptr;
        menu = found->menu();
    }
    return found;
}

TEST_F(MenuBar, DropDownsCarryMenu102WholeWithEachItemsIdentifier) {
    const MenuResource* menu = platform::FindMenu(&editionResources, IDR_MENU);
    ASSERT_NE(menu, nullptr);
    std::vector<WORD> expected;
    // The buttons open the pop-ups at positions 0, 1 and 6 of the menu.
    const std::pair<const char*, size_t> dropDowns[] = {{"File", 0}, {"Set", 1}, {"Tools", 6}};
    for (const auto& [caption, position] : dropDowns) {
        QMenu* shown = Opened(caption);
        ASSERT_NE(shown, nullptr) << caption;
        ExpectSameTree(*shown, menu->items[position].popup, caption, expected);
    }
    EXPECT_EQ(expected.size(), 94u);  // the leaves: File 3, Set 23, Tools 68
    EXPECT_EQ(Delivered(), expected);

    // Some items by the way a person reaches them, against the program's identifiers.
    struct Case {
        const char* button;
        QStringList path;
        int id;
    };
    const Case cases[] = {
        {"File", {"About"}, IDM_ABOUT},
        {"File", {"Load"}, IDM_LOAD},
        {"File", {"Exit"}, IDM_EXIT},
        {"Set", {"OFF"}, IDM_OFF},
        {"Set", {"Parity", "7E1"}, IDM_7E1},
        {"Set", {"Baud", "Force"}, IDM_FORCE},
        {"Set", {"Com", "1"}, IDM_COM1},
        {"Set", {"Com", "9"}, IDM_COM9},
        {"Tools", {"x1/2"}, IDM_ZOOM_HALF},
        {"Tools", {"ManLog"}, IDM_MANUAL_LOG},
        {"Tools", {"Autolog", "freq", "low"}, IDM_AUTOLOG_LOW},
        {"Tools", {"Track", "cursor"}, IDM_TRACK_CURSOR},
        {"Tools", {"Shape", "pen color", "grey"}, IDM_PEN_GREY},
        {"Tools", {"Shape", "pen size", "1"}, IDM_PEN_SIZE1},
        {"Tools", {"TBarOFF"}, IDM_TASKBAR_OFF},
        {"Tools", {"Level +"}, IDM_LEVEL_IN},
    };
    for (const Case& c : cases) {
        QAction* item = Find(Opened(c.button), c.path);
        std::string where = c.button + ("/" + c.path.join("/")).toStdString();
        ASSERT_NE(item, nullptr) << where;
        EXPECT_EQ(item->data().toInt(), c.id) << where;
    }
}

TEST_F(MenuBar, ItemsShowTheChecksAndNamesTheProgramGivesThem) {
    HMENU menu = GetShownMenu();
    ASSERT_NE(menu, nullptr);
    // A mark given before the menu was first opened shows when it opens.
    EXPECT_EQ(CheckMenuItem(menu, IDM_BAUD4800, MF_CHECKED), MF_UNCHECKED);
    QMenu* set = Opened("Set");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(Find(set, {"Baud", "4800"}), nullptr);
    EXPECT_TRUE(Find(set, {"Baud", "4800"})->isChecked());
    CheckMenuItem(menu, IDM_BAUD4800, MF_UNCHECKED);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CheckMenuItem(menu, IDM_BAUD9600, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu, IDM_BAUD9600, MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 12345, MF_CHECKED), static_cast<DWORD>(-1));  // in no menu
    EXPECT_TRUE(SetMenuItemText(menu, IDM_COM3, u"3 /dev/ttyACM0"));

    QAction* baud9600 = Find(set, {"Baud", "9600"});
    QAction* baud4800 = Find(set, {"Baud", "4800"});
    QAction* com3 = Find(set, {"Com", "3"});
    ASSERT_TRUE(baud9600 != nullptr && baud4800 != nullptr && com3 != nullptr);
    EXPECT_TRUE(baud9600->isChecked());
    EXPECT_FALSE(baud4800->isChecked());
    EXPECT_EQ(com3->text(), "3 /dev/ttyACM0");
    EXPECT_EQ(com3->data().toInt(), IDM_COM3);

    // Unchecked, and the resource's text back.
    CheckMenuItem(menu, IDM_BAUD9600, MF_UNCHECKED);
    SetMenuItemText(menu, IDM_COM3, nullptr);
    EXPECT_FALSE(baud9600->isChecked());
    EXPECT_EQ(com3->text(), "3");
}

}  // namespace

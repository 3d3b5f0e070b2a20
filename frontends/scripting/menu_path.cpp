/*
 * Walks down the menu one path text at a time, each match supplying the entries searched at the
 * next level, and reports how far it got when a text does not fit.
 */
#include "frontends/scripting/menu_path.h"

#include <cctype>

#include "platform/text/text_encoding.h"

namespace script {
namespace {

// Drops each '&', a doubled one too, so "Save && Exit" folds to "save  exit" with two spaces. The
// unsigned cast keeps tolower defined for UTF-8 bytes above 0x7F.
std::string Folded(std::string_view text) {
    std::string folded;
    for (char c : text) {
        if (c == '&') continue;
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

// An entry without text reads as "", so a path text of "" or "&" matches it.
std::string TextOf(const MenuItem& item) {
    return item.text != nullptr ? platform::ToUtf8(std::u16string_view(item.text)) : "";
}

}  // namespace

bool FindMenuCommand(std::span<const MenuItem> items, const std::vector<std::string>& path,
                     UINT& id, std::string& error) {
    std::string walked = "the menu";
    for (size_t level = 0; level < path.size(); ++level) {
        const MenuItem* found = nullptr;
        for (const MenuItem& item : items) {
            if (Folded(TextOf(item)) == Folded(path[level])) {
                found = &item;
                break;
            }
        }
        if (found == nullptr) {
            error = walked + " has no \"" + path[level] + "\"";
            return false;
        }
        const bool last = level + 1 == path.size();
        if (last && !found->popup.empty()) {
            error = "\"" + path[level] + "\" in " + walked + " is a pop-up, not a command";
            return false;
        }
        if (!last && found->popup.empty()) {
            error = "\"" + path[level] + "\" in " + walked + " is a command, not a pop-up";
            return false;
        }
        if (last) {
            id = found->id;
            return true;
        }
        walked = "\"" + TextOf(*found) + "\"";
        items = found->popup;
    }
    // Reached only with an empty path, since the last level returns either way.
    error = "menu: no path given";
    return false;
}

}  // namespace script

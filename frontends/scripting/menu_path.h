// A command named by its place in the menu the program's bar shows, as the script's "menu"
// statement writes it: the text of each pop-up down to the item, so that one script runs under
// every edition whatever the identifiers.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/resources/resources.h"

namespace script {

// Follows `path` from the top level of `items`: every text but the last names a pop-up, the last
// an item that sends a command. Texts compare without the "&" of a mnemonic and without regard
// to ASCII case ("Se&t" is "set"). False, with the reason in `error`, when a text matches no
// entry of its level or names a pop-up where an item is due, or the other way round.
bool FindMenuCommand(std::span<const MenuItem> items, const std::vector<std::string>& path,
                     UINT& id, std::string& error);

}  // namespace script

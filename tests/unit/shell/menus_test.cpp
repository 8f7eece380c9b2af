// Command numbers are the only link between a menu entry and what it does: two
// different entries under one number would both run the same handler (this
// happened once when two tools' entries were given the same free number).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "shell/menus.h"

namespace kav::shell {
namespace {

std::string withoutHint(std::string_view text) {
  return std::string(text.substr(0, text.find('\t')));
}

TEST(Menus, EveryCommandNumberNamesOneEntry) {
  const struct {
    const char* what;
    std::vector<MenuPopup> popups;
  } menus[] = {
      {"main menu", mainMenuOffered()},
      {"map context menu", {{"", mapContextMenu()}}},
      {"item context menu", {{"", itemContextMenu()}}},
  };
  for (const auto& menu : menus) {
    std::map<int, std::string> seen;
    for (const MenuPopup& popup : menu.popups)
      for (const MenuEntry& entry : popup.entries) {
        if (entry.command == 0) continue;
        const auto [it, added] = seen.emplace(entry.command, withoutHint(entry.text));
        EXPECT_TRUE(added) << menu.what << ": command " << entry.command << " is both \""
                           << it->second << "\" and \"" << withoutHint(entry.text) << "\"";
      }
    EXPECT_FALSE(seen.empty()) << menu.what;
  }
}

} // namespace
} // namespace kav::shell

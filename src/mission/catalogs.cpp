/*
 * Keeps the installed catalogs pointer; gameCatalogs answers a static empty pair while none is
 * installed.
 */
#include "mission/catalogs.h"

namespace kav::mission {
namespace {

GameCatalogs* g_catalogs = nullptr;

} // namespace

GameCatalogs& gameCatalogs() {
  static GameCatalogs empty;
  return g_catalogs ? *g_catalogs : empty;
}

void setGameCatalogs(GameCatalogs* catalogs) {
  g_catalogs = catalogs;
}

} // namespace kav::mission

#include "game/progress/SavedGame.h"

std::string writeSavedGame(const SavedGame&) { return "{\"cells\":[],\"options\":[]}"; }
std::optional<SavedGame> readSavedGame(const std::string&) { return std::nullopt; }
int jsonNestingDepth(const std::string&) { return 0; }

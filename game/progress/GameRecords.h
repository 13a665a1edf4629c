#pragma once
// The records of the last games, one JSON file each in "records/" of the data folder.
#include <string>
#include <vector>

#include "game/model/Record.h"

/// How many records are kept; the oldest go first.
constexpr size_t kKeptGameRecords = 50;

/// Writes the record beside the others (a temporary file renamed into place, so a crash leaves
/// the old files whole) and drops the oldest beyond the kept number. False with the reason.
bool saveGameRecord(const std::string& dataDir, const model::Record& record, std::string* error = nullptr);
/// The record files, oldest first.
std::vector<std::string> listGameRecords(const std::string& dataDir);

// SQLite's quick check of a database file: every page and row of every table and index, but
// not whether the indexes agree with their tables. The start-up loads read every table in
// full, yet never the indexes, where damage would otherwise surface only in later requests.
#pragma once

#include <filesystem>
#include <string>

namespace backend::store {

// Empty when the file is sound, else the first problems found, "; " between them. Throws
// SqliteError when the file cannot be read at all.
std::string quick_check(const std::filesystem::path& file);

}  // namespace backend::store

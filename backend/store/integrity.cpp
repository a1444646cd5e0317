#include "backend/store/integrity.hpp"

#include "backend/store/sqlite.hpp"

namespace backend::store {

std::string quick_check(const std::filesystem::path& file) {
  Database db(file, Database::Mode::ReadOnly);
  // A few problems tell what is wrong; a badly damaged file could list thousands.
  Statement check = db.prepare("PRAGMA quick_check(5)");
  std::string problems;
  while (check.step()) {
    std::string line = check.column_text(0);
    if (line == "ok") continue;
    if (!problems.empty()) problems += "; ";
    problems += line;
  }
  return problems;
}

}  // namespace backend::store

/*
 * Reads the stored names over a read-only connection of its own and hands each one's key to
 * add_stored, so names that share a key are all kept.
 */
#include "backend/names/name_loader.hpp"

#include "backend/names/display_name.hpp"
#include "backend/store/sqlite.hpp"

namespace backend::names {

void load_name_keys(const store::Store& store, std::string_view title, NameKeys& keys) {
  store::Database db(store.file(), store::Database::Mode::ReadOnly);
  store::Statement names =
      db.prepare("SELECT id, display_name FROM accounts WHERE title = ? AND display_name IS NOT NULL");
  names.bind(1, title);
  while (names.step()) keys.add_stored(names.column_int64(0), stored_name_key(names.column_text(1)));
}

}  // namespace backend::names

// The store's tables and the steps that bring an older database up to date, recorded in the
// schema_version table. Store runs it on the write connection at open.
#pragma once

namespace backend::store {

class Database;

inline constexpr int kSchemaVersion = 2;

// Applies every step after the database's version in one transaction. Throws SqliteError, or
// std::runtime_error for a database newer than this server.
void migrate(Database& db);
int schema_version(Database& db);

}  // namespace backend::store

/*
 * Turns SQLite's result codes into exceptions and its handles into owned objects. A Database
 * prepares Statements, which keep its raw handle for their error messages; each use resets, binds,
 * then steps, reading columns while step() returns true. Connections are opened without SQLite's
 * own mutex, so a connection and its statements belong to one thread at a time.
 */
#include "backend/store/sqlite.hpp"

#include <sqlite3.h>

#include <utility>

namespace backend::store {
namespace {

// The connection's message describes its latest call, so this must directly follow the failed one.
[[noreturn]] void fail(sqlite3* db, int code, std::string_view context) {
  std::string message = "sqlite: ";
  message += context;
  message += ": ";
  message += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw SqliteError(code, message);
}

// SQLite's memory statistics put one process-wide mutex on every allocation, which every request
// thread would queue on; nothing here reads them. Takes effect only before SQLite initialises,
// so it runs ahead of the first open.
void skip_memory_statistics() {
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)done;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // Compiles only the first statement in the text; several together need exec().
  int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                              &statement_, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, sql);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // Finalizing accepts null, so default and moved-from statements need no check here or in the
    // destructor.
    sqlite3_finalize(statement_);
    db_ = std::exchange(other.db_, nullptr);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

Statement& Statement::reset() {
  // The code returned here repeats the last step's failure, which step() has already thrown.
  // Resetting alone would keep the old bindings.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(statement_, index, value);
  if (rc != SQLITE_OK) fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLite copies the bytes, so the caller's buffer may go before step().
  int rc = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  int rc =
      sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(statement_, index);
  if (rc != SQLITE_OK) fail(db_, rc, "bind");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // This is the text with its placeholders, so bound values stay out of the message.
  const char* sql = sqlite3_sql(statement_);
  fail(db_, rc, sql != nullptr ? sql : "step");
}

void Statement::run() {
  while (step()) {
  }
}

std::int64_t Statement::column_int64(int index) const { return sqlite3_column_int64(statement_, index); }

std::string Statement::column_text(int index) const {
  // Reading as a blob serves text and binary hashes alike, zero bytes included. The pointer is
  // null for NULL and for an empty blob, and lasts only until the next step, hence the copy.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(statement_, index));
  int size = sqlite3_column_bytes(statement_, index);
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(size));
}

std::optional<std::string> Statement::column_optional_text(int index) const {
  // Asked before the value is read, since a conversion can leave the reported type undefined.
  if (column_is_null(index)) return std::nullopt;
  return column_text(index);
}

bool Statement::column_is_null(int index) const {
  return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

Database::Database(const std::filesystem::path& file, Mode mode) {
  skip_memory_statistics();
  int flags = SQLITE_OPEN_NOMUTEX |
              (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = "sqlite: cannot open " + file.string() + ": " +
                          (db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // A failed open can still leave a handle, and the destructor does not run when the constructor
    // throws. The message is copied first because it belongs to the handle.
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(rc, message);
  }
  // From here codes are extended: a unique violation is 2067, whose low byte is the plain
  // constraint code 19.
  sqlite3_extended_result_codes(db_, 1);
  // Checkpoints briefly lock the file; waiting is better than failing a request.
  sqlite3_busy_timeout(db_, 5000);
}

// With statements still alive, SQLite delays the close until the last is finalized.
Database::~Database() { sqlite3_close_v2(db_); }

void Database::exec(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a view does not promise. Statements ahead of a
  // failing one stay done unless the caller rolls back.
  std::string text(sql);
  char* error = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = "sqlite: " + text + ": " + (error != nullptr ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    throw SqliteError(rc, message);
  }
}

Statement Database::prepare(std::string_view sql) { return Statement(db_, sql); }

std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace backend::store

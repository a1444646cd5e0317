#include "backend/store/store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <system_error>

#include "backend/store/schema.hpp"

namespace backend::store {
namespace {

// One transaction holds at most this many jobs, so a flood of writers still sees commits often.
constexpr std::size_t kMaxBatch = 1024;

std::uint64_t last_sequence(Database& db) {
  Statement s = db.prepare(
      "SELECT max(coalesce((SELECT max(reached) FROM statistics), 0), coalesce((SELECT max(seen) FROM "
      "locations), 0))");
  s.step();
  return static_cast<std::uint64_t>(s.column_int64(0));
}

// Readers map the file rather than copy pages into a small cache of their own: on a large
// board every profile lookup lands on a different page, and a mapping shares the system's page
// cache among all readers without a system call per page.
constexpr const char* kReaderMapping = "PRAGMA mmap_size = 4294967296";
// The writer keeps a larger cache of its own, so the pages that posts touch stay at hand.
constexpr const char* kWriterCache = "PRAGMA cache_size = -65536";

// The checkpointer starts once the WAL holds this many frames (SQLite's own default).
constexpr int kCheckpointAfter = 1000;
// Under a steady flood of commits a checkpoint running beside the writer never sees the WAL
// wholly copied, and only then can the WAL start over. Past this size the writer itself
// finishes the copy after a commit: most of it is done by then, so it is short.
constexpr int kWalCeiling = 16000;

}  // namespace

Store::Reader::Reader(const std::filesystem::path& file)
    : db(file, Database::Mode::ReadOnly),
      queries(db),
      begin(db.prepare("BEGIN")),
      commit(db.prepare("COMMIT")) {
  db.exec(kReaderMapping);
}

Store::Lease::Lease(Store& owner) : store(owner) {
  {
    std::lock_guard lock(store.readers_mutex_);
    if (!store.idle_readers_.empty()) {
      reader = std::move(store.idle_readers_.back());
      store.idle_readers_.pop_back();
    }
  }
  if (!reader) reader = std::make_unique<Reader>(store.file_);
  reader->begin.reset().run();
}

Store::Lease::~Lease() {
  try {
    reader->commit.reset().run();
  } catch (const std::exception&) {
    // A statement left mid-row keeps the transaction open; the connection goes with it.
  }
  reader->commit.reset();
  if (sqlite3_get_autocommit(reader->db.handle()) == 0) return;
  std::lock_guard lock(store.readers_mutex_);
  store.idle_readers_.push_back(std::move(reader));
}

Store::Store(const std::filesystem::path& data_dir, Durability durability) : file_(data_dir / "nextcard.db") {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) throw std::runtime_error("data dir " + data_dir.string() + ": " + ec.message());
  lock_ = std::make_unique<FileLock>(file_, data_dir);
  writer_db_ = std::make_unique<Database>(file_, Database::Mode::ReadWrite);
  writer_db_->exec("PRAGMA journal_mode = WAL");
  writer_db_->exec(durability == Durability::Full ? "PRAGMA synchronous = FULL"
                                                  : "PRAGMA synchronous = NORMAL");
  writer_db_->exec("PRAGMA foreign_keys = ON");
  writer_db_->exec(kWriterCache);
  was_empty_ = [&] {
    Statement tables = writer_db_->prepare("SELECT count(*) FROM sqlite_master");
    tables.step();
    return tables.column_int64(0) == 0;
  }();
  migrate(*writer_db_);
  checkpoint_db_ = std::make_unique<Database>(file_, Database::Mode::ReadWrite);
  checkpoint_db_->exec(durability == Durability::Full ? "PRAGMA synchronous = FULL"
                                                      : "PRAGMA synchronous = NORMAL");
  // Replaces SQLite's checkpoint after commit, which would copy the WAL on the writer thread.
  sqlite3_wal_hook(writer_db_->handle(), &Store::on_wal_commit, this);
  writer_ = std::make_unique<WriteQueries>(*writer_db_, last_sequence(*writer_db_));
  begin_ = writer_db_->prepare("BEGIN IMMEDIATE");
  savepoint_ = writer_db_->prepare("SAVEPOINT job");
  rollback_to_ = writer_db_->prepare("ROLLBACK TO job");
  release_ = writer_db_->prepare("RELEASE job");
  commit_ = writer_db_->prepare("COMMIT");
  checkpointer_ = std::thread([this] { checkpoint_loop(); });
  completer_ = std::thread([this] { complete_loop(); });
  thread_ = std::thread([this] { write_loop(); });
}

Store::~Store() { stop(); }

void Store::submit(WriteJob job) {
  {
    std::lock_guard lock(queue_mutex_);
    if (!stopping_) {
      queue_.push_back(std::move(job));
      queue_ready_.notify_one();
      return;
    }
  }
  job.done(false);
}

void Store::stop() {
  {
    std::lock_guard lock(queue_mutex_);
    stopping_ = true;
    queue_ready_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(finished_mutex_);
    writer_stopped_ = true;
    finished_ready_.notify_one();
  }
  if (completer_.joinable()) completer_.join();
  {
    std::lock_guard lock(checkpoint_mutex_);
    checkpoint_stopping_ = true;
    checkpoint_wanted_.notify_one();
  }
  if (checkpointer_.joinable()) checkpointer_.join();
}

int Store::on_wal_commit(void* self, sqlite3* db, const char* schema, int frames) {
  auto& store = *static_cast<Store*>(self);
  if (frames >= kWalCeiling) {
    // Busy while the checkpointer copies: the next commit tries again.
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (frames >= kCheckpointAfter) {
    std::lock_guard lock(store.checkpoint_mutex_);
    store.checkpoint_due_ = true;
    store.checkpoint_wanted_.notify_one();
  }
  return SQLITE_OK;
}

void Store::checkpoint_loop() {
  for (;;) {
    {
      std::unique_lock lock(checkpoint_mutex_);
      checkpoint_wanted_.wait(lock, [&] { return checkpoint_stopping_ || checkpoint_due_; });
      if (checkpoint_stopping_) return;
      checkpoint_due_ = false;
    }
    // Passive: it copies what no reader still needs and never blocks the writer; what it
    // leaves, a later pass takes.
    sqlite3_wal_checkpoint_v2(checkpoint_db_->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

void Store::write_loop() {
  std::vector<WriteJob> batch;
  for (;;) {
    {
      std::unique_lock lock(queue_mutex_);
      queue_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping and drained
      std::size_t take = std::min(queue_.size(), kMaxBatch);
      batch.assign(std::make_move_iterator(queue_.begin()),
                   std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(take)));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
    }
    // Values that completions have published by now need not be remembered any longer.
    writer_->pending_statistics().forget(completed_batch_.load(std::memory_order_acquire));
    run_batch(batch, ++batches_);
    batch.clear();
  }
}

void Store::run_batch(std::vector<WriteJob>& batch, std::uint64_t number) {
  PendingStatistics& pending = writer_->pending_statistics();
  pending.begin_batch(number);
  std::vector<bool> ran(batch.size(), false);
  bool committed = false;
  try {
    begin_.reset().run();
    for (std::size_t i = 0; i < batch.size(); ++i) {
      savepoint_.reset().run();
      pending.begin_job();
      bool keep = false;
      try {
        keep = batch[i].run(*writer_);
        ran[i] = true;
      } catch (const std::exception&) {
        keep = false;
      }
      if (!keep) {
        rollback_to_.reset().run();
        pending.undo_job();
      }
      release_.reset().run();
    }
    commit_.reset().run();
    committed = true;
  } catch (const std::exception&) {
    try {
      writer_db_->exec("ROLLBACK");
    } catch (const std::exception&) {
      // No transaction left to undo.
    }
  }
  pending.end_batch(committed);
  {
    std::lock_guard lock(queue_mutex_);
    if (committed) {
      ++commits_;
      committed_jobs_ += batch.size();
    }
  }
  Finished finished{number, std::move(batch), std::vector<bool>(ran.size())};
  for (std::size_t i = 0; i < ran.size(); ++i) finished.durable[i] = committed && ran[i];
  std::lock_guard lock(finished_mutex_);
  finished_.push_back(std::move(finished));
  finished_ready_.notify_one();
}

void Store::complete_loop() {
  for (;;) {
    Finished finished;
    {
      std::unique_lock lock(finished_mutex_);
      finished_ready_.wait(lock, [&] { return writer_stopped_ || !finished_.empty(); });
      if (finished_.empty()) return;  // the writer stopped and everything is answered
      finished = std::move(finished_.front());
      finished_.pop_front();
    }
    for (std::size_t i = 0; i < finished.jobs.size(); ++i) finished.jobs[i].done(finished.durable[i]);
    completed_batch_.store(finished.batch, std::memory_order_release);
  }
}

void Store::each_statistic(const std::function<void(std::int64_t, const StatisticRow&)>& f) {
  Lease lease(*this);
  Statement s = lease.reader->db.prepare("SELECT player, name, value, reached, version FROM statistics");
  while (s.step()) {
    std::int64_t player = s.column_int64(0);
    std::string name = s.column_text(1);
    std::int32_t value = statistic_value(s.column_int64(2), player, name);
    StatisticRow row{std::move(name), value, static_cast<std::uint64_t>(s.column_int64(3)),
                     static_cast<std::uint32_t>(s.column_int64(4))};
    f(player, row);
  }
}

void Store::each_session(std::int64_t horizon_ms,
                         const std::function<void(std::string, std::int64_t, std::int64_t)>& f) {
  std::promise<bool> purged;
  submit(WriteJob{[horizon_ms](WriteQueries& w) {
                    w.purge_sessions(horizon_ms);
                    return true;
                  },
                  [&purged](bool durable) { purged.set_value(durable); }});
  if (!purged.get_future().get()) throw std::runtime_error("sqlite: cannot delete expired sessions");
  Lease lease(*this);
  Statement s =
      lease.reader->db.prepare("SELECT token_hash, player, expires_ms FROM sessions WHERE kind = 0");
  while (s.step()) f(s.column_text(0), s.column_int64(1), s.column_int64(2));
}

bool Store::has_accounts() {
  Lease lease(*this);
  Statement s = lease.reader->db.prepare("SELECT EXISTS (SELECT 1 FROM accounts)");
  s.step();
  return s.column_int64(0) != 0;
}

std::optional<std::string> Store::secret_fingerprint() {
  Lease lease(*this);
  Statement s = lease.reader->db.prepare("SELECT fingerprint FROM secret_fingerprint");
  if (!s.step()) return std::nullopt;
  return s.column_text(0);
}

void Store::record_secret_fingerprint(const std::string& fingerprint) {
  std::promise<bool> recorded;
  submit(WriteJob{[&fingerprint](WriteQueries& w) {
                    w.set_secret_fingerprint(fingerprint);
                    return true;
                  },
                  [&recorded](bool durable) { recorded.set_value(durable); }});
  if (!recorded.get_future().get())
    throw std::runtime_error("sqlite: cannot record the secret's fingerprint");
}

std::uint64_t Store::commits() const {
  std::lock_guard lock(queue_mutex_);
  return commits_;
}

std::uint64_t Store::committed_jobs() const {
  std::lock_guard lock(queue_mutex_);
  return committed_jobs_;
}

}  // namespace backend::store

// The backend's records in SQLite (WAL): the operations read through borrowed read-only
// connections and write through jobs that one writer thread runs in shared transactions
// (group commit). A second thread completes each job only after its commit, so the writer
// goes on with the next batch meanwhile. Owned by backend::Server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/store/file_lock.hpp"
#include "backend/store/queries.hpp"

namespace backend::store {

// FULL syncs the WAL at every commit, so an acknowledged write survives power loss as well as
// a killed process; NORMAL survives a killed process only, for less I/O.
enum class Durability { Full, Normal };

struct WriteJob {
  // Runs inside the shared transaction; false undoes this job's writes (and only them).
  // An exception undoes them too and completes the job with durable = false.
  std::function<bool(WriteQueries&)> run;
  // After the commit (durable = true) or after a failure (false), on the store's completion
  // thread, one job at a time in the order the jobs ran. Later batches may run meanwhile: a
  // statistic that a completion publishes, later jobs find in WriteQueries::pending_statistics()
  // until every completion of its batch has run.
  std::function<void(bool durable)> done;
};

class Store {
 public:
  // Opens (creating if absent) data_dir/nextcard.db, locks it for this Store alone and
  // migrates it. Throws FolderInUse when another Store (in any process) has it open, and
  // std::runtime_error on other failures.
  Store(const std::filesystem::path& data_dir, Durability durability);
  // Completes the queued jobs first.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  void submit(WriteJob job);
  // Commits what is queued and stops the writer; later submits fail at once.
  void stop();

  // f(ReadQueries&) on a read-only connection borrowed for the call, inside one read
  // transaction: every query of the call sees the same snapshot.
  template <class F>
  decltype(auto) read(F&& f) {
    Lease lease(*this);
    return std::forward<F>(f)(lease.reader->queries);
  }

  // Start-up loads, before serving: every statistic row, and the tickets that have not expired
  // before horizon_ms (older ones are deleted).
  void each_statistic(const std::function<void(std::int64_t player, const StatisticRow&)>& f);
  void each_session(
      std::int64_t horizon_ms,
      const std::function<void(std::string hash, std::int64_t player, std::int64_t expires_ms)>& f);

  // The database held no tables when opened: a new file, or an empty one.
  bool was_empty() const { return was_empty_; }
  bool has_accounts();
  // The secret's fingerprint as recorded, if any; recording replaces it, durably, or throws.
  std::optional<std::string> secret_fingerprint();
  void record_secret_fingerprint(const std::string& fingerprint);

  const std::filesystem::path& file() const { return file_; }
  // Write transactions committed so far, and jobs they held; for logs and tests.
  std::uint64_t commits() const;
  std::uint64_t committed_jobs() const;

 private:
  struct Reader {
    explicit Reader(const std::filesystem::path& file);
    Database db;
    ReadQueries queries;
    // One file lock and one snapshot per borrowing rather than per statement.
    Statement begin;
    Statement commit;
  };

  struct Lease {
    explicit Lease(Store& store);
    ~Lease();
    Store& store;
    std::unique_ptr<Reader> reader;
  };

  // A batch's jobs after its commit or failure, awaiting their completions.
  struct Finished {
    std::uint64_t batch = 0;
    std::vector<WriteJob> jobs;
    std::vector<bool> durable;
  };

  void write_loop();
  void run_batch(std::vector<WriteJob>& batch, std::uint64_t number);
  void complete_loop();
  // After every commit, with the frames the WAL holds.
  static int on_wal_commit(void* store, sqlite3* db, const char* schema, int frames);
  void checkpoint_loop();

  std::filesystem::path file_;
  // Taken before the first connection opens and released after the last one closes.
  std::unique_ptr<FileLock> lock_;
  bool was_empty_ = false;
  std::unique_ptr<Database> writer_db_;
  std::unique_ptr<WriteQueries> writer_;
  // The batch's transaction statements, prepared once: every job pays for a savepoint.
  Statement begin_;
  Statement savepoint_;
  Statement rollback_to_;
  Statement release_;
  Statement commit_;

  std::mutex readers_mutex_;
  std::vector<std::unique_ptr<Reader>> idle_readers_;

  mutable std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<WriteJob> queue_;
  bool stopping_ = false;
  std::uint64_t commits_ = 0;
  std::uint64_t committed_jobs_ = 0;
  std::uint64_t batches_ = 0;  // writer thread only
  std::thread thread_;

  std::mutex finished_mutex_;
  std::condition_variable finished_ready_;
  std::deque<Finished> finished_;
  bool writer_stopped_ = false;
  // The last batch whose completions have all run.
  std::atomic<std::uint64_t> completed_batch_{0};
  std::thread completer_;

  // Copies the WAL back into the database on a connection of its own, so the writer does not
  // stop for it; it syncs as the writer does.
  std::unique_ptr<Database> checkpoint_db_;
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_wanted_;
  bool checkpoint_due_ = false;
  bool checkpoint_stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace backend::store

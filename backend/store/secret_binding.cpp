/*
 * Decides at start whether the secret file and the records belong together, and returns the secret
 * only if they do. Both refusals come before the secret is loaded, because loading makes a missing
 * file, after which a lost secret would look like a first start.
 */
#include "backend/store/secret_binding.hpp"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "backend/auth/crypto.hpp"
#include "backend/store/store.hpp"

namespace backend::store {
namespace {

// The label is part of every stored fingerprint: with another one, bind_secret would refuse the
// right secret.
std::string fingerprint_of(const std::string& secret) {
  return auth::hmac_sha256(secret, "nextcard server secret fingerprint");
}

}  // namespace

std::string bind_secret(Store& store, const std::filesystem::path& secret_file) {
  const std::string records = store.file().string();
  std::optional<std::string> recorded = store.secret_fingerprint();
  std::error_code failed;
  // A missing file gives false and no error; an error means the answer is unknown, which must not
  // pass for missing.
  bool secret_exists = std::filesystem::exists(secret_file, failed);
  if (failed) throw std::runtime_error("server secret " + secret_file.string() + ": " + failed.message());

  // has_accounts() covers records from before fingerprints, which have none to show.
  if (!secret_exists && (recorded || store.has_accounts())) {
    throw std::runtime_error("server secret " + secret_file.string() + " is missing, but the records in " +
                             records +
                             " hold accounts made under it; restore the file (a new secret would make "
                             "every returning player a new account)");
  }
  // was_empty() dates from before migration, so a start cut short after making the secret passes
  // here next time and records its fingerprint below.
  if (secret_exists && store.was_empty()) {
    throw std::runtime_error("the records " + records + " are missing or empty, but the server secret " +
                             secret_file.string() +
                             " exists, so accounts were made here; restore the records (or move the "
                             "secret away to start afresh)");
  }
  std::string secret = auth::load_or_create_secret(secret_file);
  std::string mine = fingerprint_of(secret);
  if (!recorded) {
    store.record_secret_fingerprint(mine);
  } else if (*recorded != mine) {
    throw std::runtime_error("server secret " + secret_file.string() + " is not the one the records in " +
                             records + " were made under; restore the original file");
  }
  return secret;
}

}  // namespace backend::store

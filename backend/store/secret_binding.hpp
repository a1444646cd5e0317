// The server secret keys the hash of every custom id, so records and secret belong together: a
// start under another secret, or with none, would make every returning device a new, empty
// account. The records keep a fingerprint of their secret to tell.
#pragma once

#include <filesystem>
#include <string>

namespace backend::store {

class Store;

// The secret in `secret_file` when it belongs to the store's records: made (and its fingerprint
// recorded) for records that hold no accounts, adopted for records from before fingerprints.
// Throws std::runtime_error with what is wrong and what to restore when it does not belong.
std::string bind_secret(Store& store, const std::filesystem::path& secret_file);

}  // namespace backend::store

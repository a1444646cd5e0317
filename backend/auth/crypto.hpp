// The few cryptographic primitives the backend needs, over OpenSSL: random bytes for tickets
// and identifiers, SHA-256 to keep tickets hashed, HMAC-SHA256 to keep custom ids keyed-hashed,
// and the server secret file that keys it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace backend::auth {

// Throws std::runtime_error when the system has no randomness to give.
std::string random_bytes(std::size_t count);
// Raw 32-byte digests.
std::string sha256(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);

// The 32-byte secret in `file`, created with mode 0600 on first use. Throws std::runtime_error
// naming the file when it cannot be read or made, or holds no secret of the right size.
std::string load_or_create_secret(const std::filesystem::path& file);

}  // namespace backend::auth

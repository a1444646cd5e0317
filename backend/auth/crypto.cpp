/*
 * Wraps OpenSSL's random, SHA-256 and HMAC calls, and keeps the server secret in a file. Results
 * are raw bytes in a std::string, not hex, and may contain zero bytes, so callers must go by
 * size(). The secret is drawn from the random source when its file does not exist yet and read
 * back from it on later starts.
 */
#include "backend/auth/crypto.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace backend::auth {
namespace {

constexpr std::size_t kSecretBytes = 32;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string random_bytes(std::size_t count) {
  std::string out(count, '\0');
  // Throwing here keeps the zero-filled buffer from being returned as if it were random.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("no random bytes available");
  }
  return out;
}

std::string sha256(std::string_view data) {
  std::string out(SHA256_DIGEST_LENGTH, '\0');
  SHA256(bytes_of(data), data.size(), reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
  // Sized for OpenSSL's largest digest, then cut to the length HMAC reports, 32 bytes for SHA-256.
  std::string out(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes_of(data), data.size(),
       reinterpret_cast<unsigned char*>(out.data()), &length);
  out.resize(length);
  return out;
}

std::string load_or_create_secret(const std::filesystem::path& file) {
  auto fail = [&](const std::string& what) {
    return std::runtime_error("server secret " + file.string() + ": " + what);
  };
  // O_EXCL lets exactly one creator succeed; EEXIST leads to the read path below, so an existing
  // secret is not overwritten.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string secret = random_bytes(kSecretBytes);
    bool written =
        ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // The file is removed so that the next start does not find a partial secret.
    if (!written) {
      ::unlink(file.c_str());
      throw fail("cannot be written");
    }
    return secret;
  }
  if (errno != EEXIST) throw fail(std::strerror(errno));
  fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fail(std::strerror(errno));
  // The extra byte exposes a file that is too long: 33 bytes would read as 33 and be refused,
  // where a 32-byte buffer would accept the first 32.
  std::string secret(kSecretBytes + 1, '\0');
  ssize_t got = ::read(fd, secret.data(), secret.size());
  ::close(fd);
  if (got != static_cast<ssize_t>(kSecretBytes)) throw fail("does not hold a 32-byte secret");
  secret.resize(kSecretBytes);
  return secret;
}

}  // namespace backend::auth

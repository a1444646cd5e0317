// The settings of one backend server, for backend::Server: where it listens, where its records
// live, its title file, its threads, the GeoIP database and trusted proxy, the default
// country, ticket life, durability and where its log lines go.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "backend/clock.hpp"
#include "backend/http/connection_limits.hpp"
#include "backend/request_log.hpp"
#include "backend/store/store.hpp"

namespace backend {

struct Settings {
  std::string listen_address = "127.0.0.1";
  unsigned short port = 0;  // 0: the system picks a free one
  std::filesystem::path data_dir;
  std::filesystem::path title_file;  // empty: the built-in title
  unsigned threads = 0;              // 0: one per hardware thread
  std::filesystem::path geoip_file;  // empty: no lookup, every login is in the default country
  std::string trusted_proxy;         // the address whose X-Forwarded-For is believed
  std::string default_country;       // empty: the title's DefaultCountryCode
  std::optional<int> ticket_hours;   // empty: the title's SessionTicketHours
  store::Durability durability = store::Durability::Full;
  std::size_t body_limit = 64 * 1024;
  http::ConnectionLimits connections;  // caps on open connections and their deadlines
  RequestLog::Sink log;  // empty: standard error
  Clock clock;           // empty: the system clock
};

}  // namespace backend

// platform::HttpTransport over libcurl: one thread runs every POST through a curl multi handle.
// Its own library beside the engine, so only the programs that talk HTTP link curl.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_transport.hpp"

namespace engine {

class CurlTransport final : public platform::HttpTransport {
 public:
  explicit CurlTransport(platform::HttpTransportSettings settings = {});
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void post(std::string url, std::vector<std::string> headers, std::string body, Completion done) override;

 private:
  struct Request;
  struct Shared;

  void run();

  platform::HttpTransportSettings settings_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// The maker online::HttpBackend is handed in the game and its tests.
std::unique_ptr<platform::HttpTransport> make_curl_transport(const platform::HttpTransportSettings& settings);

}  // namespace engine

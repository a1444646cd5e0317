/*
 * Drives a server in the test's own process through a single curl handle. A test sets settings_
 * and title_text_, then start() writes the title, creates the server and points a new client at
 * the endpoint it reports. The request helpers go through call() and post() to send(), where curl
 * callbacks fill the result before its body is parsed as JSON. Log lines arrive through a callback
 * and share log_ with the test under log_mutex_. No request can be made before start() or after
 * stop(), as there is no client then.
 */
#include "tests/backend/test_client.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace backend::testing {
namespace {

// The data has no terminating zero, so its length comes from the arguments. Returning any other
// number than the bytes given makes curl abort the transfer.
size_t collect_body(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Called for each header line, and also for the status line and the closing blank line, which are
// skipped when they hold no colon. A repeated header keeps its last value.
size_t collect_header(char* data, size_t size, size_t count, void* out) {
  std::string line(data, size * count);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    // The unsigned char parameter matters: std::tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // For a blank value the search finds nothing, and npos + 1 wraps to 0, so the whole text is
    // erased.
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
  }
  return size * count;
}

}  // namespace

TestClient::TestClient(std::string base_url, std::string interface)
    : base_url_(std::move(base_url)), interface_(std::move(interface)), curl_(curl_easy_init()) {}

// Also closes the connection kept alive between calls.
TestClient::~TestClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

HttpResult TestClient::send(const std::string& method, const std::string& path, const std::string& body,
                            const std::optional<std::string>& ticket,
                            const std::vector<std::string>& extra_headers) {
  CURL* curl = static_cast<CURL*>(curl_);
  HttpResult result;
  std::string url = base_url_ + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Options stay on the handle between calls, so the method is set every time. It replaces the
  // verb implied by the body options below.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "GET") {
    // Clears the body left by an earlier POST on the same handle.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    // curl keeps this pointer without copying, so body must live until the transfer ends. The
    // explicit size lets it hold zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  if (!interface_.empty()) curl_easy_setopt(curl, CURLOPT_INTERFACE, interface_.c_str());
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  // An empty Expect header stops curl from asking for "100 Continue" before it sends a larger
  // body.
  headers = curl_slist_append(headers, "Expect:");
  // The list copies the text, so the temporary string may go at once.
  if (ticket) headers = curl_slist_append(headers, ("X-Authorization: " + *ticket).c_str());
  for (const std::string& header : extra_headers) headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  CURLcode code = curl_easy_perform(curl);
  // Freed only after the transfer, because the handle uses the list without copying it.
  curl_slist_free_all(headers);
  // The failure is recorded without ending the test. The caller gets status 0 and null JSON.
  if (code != CURLE_OK) {
    ADD_FAILURE() << "curl " << method << " " << url << ": " << curl_easy_strerror(code);
    return result;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  // The false turns off parse exceptions. A bad body gives a discarded value, which becomes null
  // below.
  result.json = nlohmann::json::parse(result.body, nullptr, false);
  if (result.json.is_discarded()) result.json = nullptr;
  return result;
}

HttpResult TestClient::post(const std::string& path, const nlohmann::json& body,
                            const std::optional<std::string>& ticket) {
  return send("POST", path, body.dump(), ticket);
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/nextcard-backend-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs a writable, zero-terminated
  // buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ManualClock::ManualClock()
    : now_ms_(std::make_shared<std::atomic<std::int64_t>>(to_millis(std::chrono::system_clock::now()))) {}

Clock ManualClock::clock() const {
  // Holds its own share of the counter, so a clock already handed to the server follows advance()
  // and may outlive this object.
  return [now = now_ms_] { return from_millis(now->load()); };
}

void ManualClock::advance(std::chrono::milliseconds by) { *now_ms_ += by.count(); }

void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string read_file(const std::filesystem::path& file) {
  // A file that cannot be opened reads as empty text.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string title_json(const std::vector<std::tuple<std::string, std::string, bool>>& statistics,
                       const nlohmann::json& overrides) {
  nlohmann::json title = {
      {"TitleId", "NXC01"},
      {"DefaultCountryCode", "US"},
      {"AllowDuplicateDisplayNames", false},
      {"ClientProfileOptions",
       {{"ShowDisplayName", true}, {"ShowLocations", true}, {"ShowStatistics", true}}},
      {"SessionTicketHours", 24},
      {"RateLimits", {{"LoginsPerMinutePerAddress", 0}, {"RequestsPerMinutePerPlayer", 0}}},
      {"Statistics", nlohmann::json::array()}};
  for (const auto& [name, aggregation, postable] : statistics) {
    title["Statistics"].push_back(
        {{"Name", name}, {"Aggregation", aggregation}, {"ClientPostable", postable}});
  }
  // A merge patch joins nested objects key by key, replaces lists whole and removes keys set to
  // null. Overriding one rate limit therefore keeps the other.
  title.merge_patch(overrides);
  return title.dump(2);
}

void ServerFixture::SetUp() {
  settings_.data_dir = dir_.path() / "data";
  settings_.threads = 2;
  settings_.clock = clock_.clock();
  settings_.log = [this](std::string_view line) {
    std::lock_guard lock(log_mutex_);
    log_.emplace_back(line);
  };
}

void ServerFixture::TearDown() { stop(); }

void ServerFixture::start() {
  // The old server must let go of the data directory before another opens it.
  stop();
  if (!title_text_.empty()) {
    settings_.title_file = dir_.path() / "title.json";
    write_file(settings_.title_file, title_text_);
  }
  server_ = std::make_unique<Server>(settings_);
  // The port can differ after a restart, so the client is rebuilt from this endpoint.
  endpoint_ = server_->start();
  client_ = std::make_unique<TestClient>(base_url());
}

// Closes the client's connection before stopping the server. Calling it twice is harmless, which
// start() and TearDown() rely on.
void ServerFixture::stop() {
  client_.reset();
  if (server_) server_->stop();
  server_.reset();
}

std::string ServerFixture::base_url() const { return "http://" + endpoint_.text(); }

HttpResult ServerFixture::call(const std::string& operation, const nlohmann::json& body,
                               const std::optional<std::string>& ticket) {
  return client_->post("/Client/" + operation, body, ticket);
}

Login ServerFixture::login(const std::string& custom_id) {
  HttpResult result =
      call("LoginWithCustomID", {{"TitleId", "NXC01"}, {"CustomId", custom_id}, {"CreateAccount", true}},
           std::nullopt);
  EXPECT_EQ(result.status, 200) << result.body;
  // Returns an empty Login, so later calls fail on their own checks.
  if (result.status != 200) return {};
  const nlohmann::json& data = result.json["data"];
  return {data["PlayFabId"], data["SessionTicket"], data["NewlyCreated"]};
}

void ServerFixture::post_statistics(const std::string& ticket,
                                    const std::vector<std::pair<std::string, int>>& values) {
  nlohmann::json statistics = nlohmann::json::array();
  for (const auto& [name, value] : values) statistics.push_back({{"StatisticName", name}, {"Value", value}});
  HttpResult result = call("UpdatePlayerStatistics", {{"Statistics", statistics}}, ticket);
  EXPECT_EQ(result.status, 200) << result.body;
}

std::vector<std::string> ServerFixture::log_lines() const {
  std::lock_guard lock(log_mutex_);
  return log_;
}

std::string error_of(const HttpResult& result) {
  // Covers failed transfers too, whose JSON is null.
  if (!result.json.is_object()) return "no JSON: " + result.body;
  EXPECT_EQ(result.json.value("code", 0), result.status) << result.body;
  return result.json.value("error", std::string("none"));
}

}  // namespace backend::testing

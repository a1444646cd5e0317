// libFuzzer target for the server's HTTP reading: the input is what a client sends on one
// connection, read request after request as the session in backend/http/http_server.cpp does
// it (header block gathered and checked for folded lines, Boost.Beast's parser with the
// server's limits, header 16 KiB and body 64 KiB by default, the framing fields checked), and
// copied into backend::http::Request. The first byte sets how many bytes each read
// hands over, so requests split across reads in every way. Beyond what AddressSanitizer and
// UBSan catch: a header block found ends in its blank line within what was received, no request
// holds a body over the limit, each request consumes input, and one that ends the connection
// ends the reading.
//
// Beast's own assertions stay on (the dev build's server runs with them), through the handler
// below, which lets one of them pass: Boost 1.74's chunk parser asserts n >= 5 when a final
// chunk arrives as "0\r\n", "\r", "\n" in three reads, though its code then rightly asks for
// more (the assertion was corrected upstream in 2024). Every other assertion aborts.
#define BOOST_ENABLE_ASSERT_HANDLER
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "backend/http/exchange.hpp"
#include "backend/http/framing.hpp"

namespace {

namespace bhttp = boost::beast::http;
namespace net = boost::asio;

constexpr std::size_t kBodyLimit = 64 * 1024;
constexpr std::uint32_t kHeaderLimit = 16 * 1024;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "http reading property broken: %s\n", what);
  std::abort();
}

// A connection's receiving side in memory: at most `step` bytes per read, then end of stream.
class MemoryStream {
 public:
  using executor_type = net::any_io_executor;

  MemoryStream(const std::uint8_t* data, std::size_t size, std::size_t step)
      : data_(data), size_(size), step_(step) {}

  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, boost::system::error_code& ec) {
    if (offset_ == size_) {
      ec = net::error::eof;
      return 0;
    }
    ec = {};
    std::size_t limit = std::min(step_, size_ - offset_);
    std::size_t copied = 0;
    for (auto it = net::buffer_sequence_begin(buffers); it != net::buffer_sequence_end(buffers) && limit > 0;
         ++it) {
      const std::size_t n = net::buffer_copy(net::buffer(*it, limit), net::buffer(data_ + offset_, limit));
      offset_ += n;
      copied += n;
      limit -= n;
    }
    return copied;
  }

  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers) {
    boost::system::error_code ec;
    const std::size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

  std::size_t offset() const { return offset_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t step_;
  std::size_t offset_ = 0;
};

}  // namespace

namespace boost {

void assertion_failed_msg(char const* expr, char const* msg, char const* function, char const* file,
                          long line) {
  if (std::string_view(expr) == "n >= 5" &&
      std::string_view(function).find("parse_chunk_header") != std::string_view::npos) {
    return;
  }
  std::fprintf(stderr, "%s:%ld: %s: assertion %s failed%s%s\n", file, line, function, expr,
               msg != nullptr ? ": " : "", msg != nullptr ? msg : "");
  std::abort();
}

void assertion_failed(char const* expr, char const* function, char const* file, long line) {
  assertion_failed_msg(expr, nullptr, function, file, line);
}

}  // namespace boost

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  MemoryStream stream(data + 1, size - 1, std::size_t{1} + data[0] % 64);
  boost::beast::flat_buffer buffer;
  const auto received = [&buffer] {
    return std::string_view(static_cast<const char*>(buffer.data().data()), buffer.size());
  };
  for (std::uint64_t id = 1;; ++id) {
    const std::size_t consumed_before = stream.offset() - buffer.size();
    // The header block first, so that folded lines can be refused before the parser joins them.
    std::optional<std::size_t> end = backend::http::header_block_end(received());
    while (!end && buffer.size() <= kHeaderLimit) {
      boost::system::error_code ec;
      const std::size_t n = stream.read_some(buffer.prepare(4096), ec);
      buffer.commit(n);
      if (ec) return 0;  // the client stopped sending: the session drops the connection
      end = backend::http::header_block_end(received());
    }
    if (end) {
      const std::string_view block = received().substr(0, *end);
      require(*end <= buffer.size() && block.size() >= 2 && block.back() == '\n',
              "a header block ends elsewhere than after a line end");
      if (backend::http::has_folded_line(block)) return 0;  // refused, connection closed
    }
    std::optional<bhttp::request_parser<bhttp::string_body>> parser;
    parser.emplace();
    parser->body_limit(kBodyLimit);
    parser->header_limit(kHeaderLimit);
    boost::system::error_code ec;
    bhttp::read(stream, buffer, *parser, ec);
    if (ec) return 0;  // end of stream, a malformed request or one over a limit: the session stops
    require(stream.offset() - buffer.size() > consumed_before, "a request was read without consuming input");
    bhttp::request<bhttp::string_body> message = parser->release();
    std::optional<std::string> transfer_encoding;
    auto [first, last] = message.equal_range(bhttp::field::transfer_encoding);
    for (auto it = first; it != last; ++it) {
      transfer_encoding =
          transfer_encoding ? *transfer_encoding + ", " + std::string(it->value()) : std::string(it->value());
    }
    if (backend::http::framing_fault(transfer_encoding, message.count(bhttp::field::content_length) != 0)) {
      return 0;  // refused, connection closed
    }
    backend::http::Request request;
    request.id = id;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    request.body = std::move(message.body());
    if (auto it = message.find("X-Authorization"); it != message.end())
      request.authorization = std::string(it->value());
    if (auto it = message.find("X-Forwarded-For"); it != message.end())
      request.forwarded_for = std::string(it->value());
    require(request.body.size() <= kBodyLimit, "a body over the limit was accepted");
    require(request.target.size() <= kHeaderLimit, "a target over the header limit was accepted");
    if (!message.keep_alive()) return 0;
  }
}

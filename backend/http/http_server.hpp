// HTTP/1.1 with keep-alive on Boost.Beast: an acceptor and one session object per connection
// (asynchronous read, hand the request to the handler, write its answer, read again). Each
// connection lives on one of the given io_contexts, dealt out in turn; the server runs each
// context on a thread of its own, so a connection's work and memory stay on one thread.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/http/accept_backoff.hpp"
#include "backend/http/connection_counts.hpp"
#include "backend/http/connection_limits.hpp"
#include "backend/http/exchange.hpp"

namespace backend::http {

struct HttpSettings {
  std::size_t body_limit = 64 * 1024;
  // Answer for a body over the limit; the connection closes after it.
  std::function<Response()> too_large;
  // Answer for a request that is no HTTP/1.1; the connection closes after it. Empty: the
  // connection just closes.
  std::function<Response()> malformed;
  // A connection over a cap is closed at once, unanswered.
  ConnectionLimits connections;
  // Where the server's own lines (accept failing and recovering) go. Empty: standard error.
  std::function<void(std::string_view line)> note;
};

class HttpServer {
 public:
  // The contexts outlive the server; the acceptor runs on the first.
  HttpServer(std::vector<boost::asio::io_context*> contexts, Handler handler, HttpSettings settings);
  ~HttpServer();

  // Binds and starts accepting; answers the bound endpoint. Throws boost::system::system_error.
  boost::asio::ip::tcp::endpoint listen(const boost::asio::ip::tcp::endpoint& where);
  // Stops accepting; open connections end when their io_context stops.
  void close();

 private:
  class Session;
  void accept();
  void on_accept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
  void note(const std::string& line) const;

  std::vector<boost::asio::io_context*> contexts_;
  std::size_t next_context_ = 0;  // touched only by the acceptor's handlers
  boost::asio::ip::tcp::acceptor acceptor_;
  Handler handler_;
  HttpSettings settings_;
  std::shared_ptr<std::atomic<std::uint64_t>> next_id_;
  std::shared_ptr<ConnectionCounts> counts_;
  boost::asio::steady_timer retry_;  // on the acceptor's strand
  AcceptBackoff backoff_;            // touched only by the acceptor's handlers
};

}  // namespace backend::http

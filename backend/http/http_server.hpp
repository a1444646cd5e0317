// HTTP/1.1 with keep-alive on Boost.Beast: an acceptor and one session object per connection
// (asynchronous read, hand the request to the handler, write its answer, read again), all on
// one io_context that the server's threads run. Used by backend::Server.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <memory>
#include <string>

#include "backend/http/exchange.hpp"

namespace backend::http {

struct HttpSettings {
  std::size_t body_limit = 64 * 1024;
  // Answer for a body over the limit; the connection closes after it.
  std::function<Response()> too_large;
};

class HttpServer {
 public:
  HttpServer(boost::asio::io_context& io, Handler handler, HttpSettings settings);
  ~HttpServer();

  // Binds and starts accepting; answers the bound endpoint. Throws boost::system::system_error.
  boost::asio::ip::tcp::endpoint listen(const boost::asio::ip::tcp::endpoint& where);
  // Stops accepting; open connections end when the io_context stops.
  void close();

 private:
  class Session;
  void accept();

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  Handler handler_;
  HttpSettings settings_;
  std::shared_ptr<std::atomic<std::uint64_t>> next_id_;
};

}  // namespace backend::http

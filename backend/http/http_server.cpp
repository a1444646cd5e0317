#include "backend/http/http_server.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>

#include "backend/http/framing.hpp"

namespace backend::http {
namespace {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::uint32_t kHeaderLimit = 16 * 1024;
constexpr std::size_t kReadSize = 4096;

// A listener on "::" sees IPv4 clients as ::ffff:a.b.c.d; the country lookup, the trusted proxy
// and the per-address limits know them by their IPv4 form.
std::string plain_address(const net::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

}  // namespace

class HttpServer::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::string peer, ConnectionCounts::Slot slot, const Handler& handler,
          const HttpSettings& settings, std::shared_ptr<std::atomic<std::uint64_t>> ids)
      : stream_(std::move(socket)),
        handler_(handler),
        settings_(settings),
        ids_(std::move(ids)),
        peer_(std::move(peer)),
        slot_(std::move(slot)) {}

  void start() {
    net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read, shared_from_this()));
  }

 private:
  std::string_view received() const {
    return {static_cast<const char*>(buffer_.data().data()), buffer_.size()};
  }

  // The header block is gathered before the parser sees it, so that folded lines, which the
  // parser would quietly join, can be refused.
  void read() {
    if (header_block_end(received()) || buffer_.size() > kHeaderLimit) return read_message();
    // A new connection gets a shorter wait than a kept-alive one: a crowd of silent
    // connections must not hold their handles for the whole idle time.
    stream_.expires_after(served_ == 0 ? settings_.connections.first_request_timeout
                                       : settings_.connections.idle_timeout);
    stream_.async_read_some(buffer_.prepare(kReadSize),
                            beast::bind_front_handler(&Session::on_read_some, shared_from_this()));
  }

  void on_read_some(beast::error_code ec, std::size_t bytes) {
    buffer_.commit(bytes);
    if (ec == net::error::eof && buffer_.size() == 0) return shut_down();
    if (ec) return;  // reset, timeout, a request cut off: drop the connection
    read();
  }

  void read_message() {
    if (auto end = header_block_end(received()); end && has_folded_line(received().substr(0, *end))) {
      return refuse();
    }
    parser_.emplace();
    parser_->body_limit(settings_.body_limit);
    parser_->header_limit(kHeaderLimit);
    stream_.expires_after(settings_.connections.idle_timeout);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&Session::on_read, shared_from_this()));
  }

  void on_read(beast::error_code ec, std::size_t) {
    if (ec == bhttp::error::end_of_stream) return shut_down();
    if (ec == bhttp::error::body_limit) {
      // The rest of the body is still on the wire, so this connection cannot go on.
      keep_alive_ = false;
      version_ = 11;
      return write(settings_.too_large());
    }
    // A request that is no HTTP hears why; what follows it cannot be framed, so the
    // connection closes after the answer. A client that hung up mid-request hears nothing.
    if (ec && ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
        ec != bhttp::error::partial_message) {
      return refuse();
    }
    if (ec) return;  // reset, timeout: drop the connection
    bhttp::request<bhttp::string_body> message = parser_->release();
    std::optional<std::string> transfer_encoding;
    auto [first, last] = message.equal_range(bhttp::field::transfer_encoding);
    for (auto it = first; it != last; ++it) {
      transfer_encoding = transfer_encoding ? *transfer_encoding + ", " + std::string(it->value())
                                            : std::string(it->value());
    }
    if (framing_fault(transfer_encoding, message.count(bhttp::field::content_length) != 0)) return refuse();
    ++served_;
    keep_alive_ = message.keep_alive();
    version_ = message.version();
    Request request;
    request.id = ++*ids_;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    request.body = std::move(message.body());
    if (auto it = message.find("X-Authorization"); it != message.end())
      request.authorization = std::string(it->value());
    if (auto it = message.find("X-Forwarded-For"); it != message.end())
      request.forwarded_for = std::string(it->value());
    request.peer_address = peer_;
    stream_.expires_never();
    auto self = shared_from_this();
    handler_(std::move(request), [self](Response response) {
      // Answers may come from the store's writer thread: write on the connection's strand.
      net::post(self->stream_.get_executor(),
                [self, response = std::move(response)]() mutable { self->write(std::move(response)); });
    });
  }

  // A request whose framing cannot be trusted: whatever follows it on the wire might be read
  // as another request, so the connection closes after the answer.
  void refuse() {
    if (!settings_.malformed) return shut_down();
    keep_alive_ = false;
    version_ = 11;
    write(settings_.malformed());
  }

  void write(Response response) {
    auto message = std::make_shared<bhttp::response<bhttp::string_body>>(
        static_cast<bhttp::status>(response.status), version_);
    message->set(bhttp::field::server, "nextcard-server");
    message->set(bhttp::field::content_type, "application/json; charset=utf-8");
    if (response.retry_after_seconds)
      message->set(bhttp::field::retry_after, std::to_string(*response.retry_after_seconds));
    message->keep_alive(keep_alive_);
    message->body() = std::move(response.body);
    message->prepare_payload();
    stream_.expires_after(settings_.connections.idle_timeout);
    bhttp::async_write(
        stream_, *message,
        [self = shared_from_this(), message](beast::error_code ec, std::size_t) { self->on_write(ec); });
  }

  void on_write(beast::error_code ec) {
    if (ec) return;
    if (!keep_alive_) return shut_down();
    read();
  }

  void shut_down() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

  beast::tcp_stream stream_;
  const Handler& handler_;
  const HttpSettings& settings_;
  std::shared_ptr<std::atomic<std::uint64_t>> ids_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::string peer_;
  ConnectionCounts::Slot slot_;
  std::uint64_t served_ = 0;  // requests read on this connection
  bool keep_alive_ = true;
  unsigned version_ = 11;
};

HttpServer::HttpServer(std::vector<net::io_context*> contexts, Handler handler, HttpSettings settings)
    : contexts_(std::move(contexts)),
      acceptor_(net::make_strand(*contexts_.at(0))),
      handler_(std::move(handler)),
      settings_(std::move(settings)),
      next_id_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      counts_(std::make_shared<ConnectionCounts>(settings_.connections.max_connections,
                                                 settings_.connections.max_per_address)),
      retry_(acceptor_.get_executor()) {}

HttpServer::~HttpServer() = default;

tcp::endpoint HttpServer::listen(const tcp::endpoint& where) {
  acceptor_.open(where.protocol());
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(where);
  acceptor_.listen(net::socket_base::max_listen_connections);
  tcp::endpoint bound = acceptor_.local_endpoint();
  accept();
  return bound;
}

void HttpServer::close() {
  net::post(acceptor_.get_executor(), [this] {
    beast::error_code ec;
    acceptor_.close(ec);
    retry_.cancel();
  });
}

void HttpServer::accept() {
  net::io_context& context = *contexts_[next_context_];
  next_context_ = (next_context_ + 1) % contexts_.size();
  acceptor_.async_accept(net::make_strand(context), beast::bind_front_handler(&HttpServer::on_accept, this));
}

void HttpServer::on_accept(beast::error_code ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
  // A client that gave up while queued costs nothing to skip; it says nothing of the server.
  if (ec == net::error::connection_aborted) return accept();
  auto now = std::chrono::steady_clock::now();
  if (ec) {
    // Out of file handles (or another failure that would repeat at once): wait, then retry.
    AcceptBackoff::Wait wait = backoff_.failed(ec.message(), now);
    if (wait.note) note(*wait.note);
    retry_.expires_after(wait.delay);
    retry_.async_wait([this](beast::error_code wait_ec) {
      if (wait_ec || !acceptor_.is_open()) return;
      accept();
    });
    return;
  }
  if (auto line = backoff_.succeeded(now)) note(*line);
  beast::error_code peer_ec;
  tcp::endpoint remote = socket.remote_endpoint(peer_ec);
  if (!peer_ec) {
    std::string peer = plain_address(remote.address());
    // Over a cap the connection closes unanswered: an answer would cost the very handle and
    // time the cap is there to save.
    if (std::optional<ConnectionCounts::Slot> slot = counts_->admit(peer)) {
      beast::error_code nodelay_ec;
      socket.set_option(tcp::no_delay(true), nodelay_ec);
      std::make_shared<Session>(std::move(socket), std::move(peer), std::move(*slot), handler_, settings_,
                                next_id_)
          ->start();
    }
  }
  accept();
}

void HttpServer::note(const std::string& line) const {
  if (settings_.note) return settings_.note(line);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace backend::http

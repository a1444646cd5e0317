#include "backend/http/http_server.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>

namespace backend::http {
namespace {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// An idle keep-alive connection is closed after this long.
constexpr std::chrono::seconds kIdleTimeout{60};
constexpr std::uint32_t kHeaderLimit = 16 * 1024;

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
  Session(tcp::socket socket, const Handler& handler, const HttpSettings& settings,
          std::shared_ptr<std::atomic<std::uint64_t>> ids)
      : stream_(std::move(socket)), handler_(handler), settings_(settings), ids_(std::move(ids)) {
    beast::error_code ec;
    auto remote = stream_.socket().remote_endpoint(ec);
    if (!ec) peer_ = plain_address(remote.address());
  }

  void start() {
    net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read, shared_from_this()));
  }

 private:
  void read() {
    parser_.emplace();
    parser_->body_limit(settings_.body_limit);
    parser_->header_limit(kHeaderLimit);
    stream_.expires_after(kIdleTimeout);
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
        ec != bhttp::error::partial_message && settings_.malformed) {
      keep_alive_ = false;
      version_ = 11;
      return write(settings_.malformed());
    }
    if (ec) return;  // reset, timeout: drop the connection
    bhttp::request<bhttp::string_body> message = parser_->release();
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
    stream_.expires_after(kIdleTimeout);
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
  bool keep_alive_ = true;
  unsigned version_ = 11;
};

HttpServer::HttpServer(std::vector<net::io_context*> contexts, Handler handler, HttpSettings settings)
    : contexts_(std::move(contexts)),
      acceptor_(net::make_strand(*contexts_.at(0))),
      handler_(std::move(handler)),
      settings_(std::move(settings)),
      next_id_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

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
  });
}

void HttpServer::accept() {
  net::io_context& context = *contexts_[next_context_];
  next_context_ = (next_context_ + 1) % contexts_.size();
  acceptor_.async_accept(net::make_strand(context), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
    if (!ec) {
      beast::error_code nodelay_ec;
      socket.set_option(tcp::no_delay(true), nodelay_ec);
      std::make_shared<Session>(std::move(socket), handler_, settings_, next_id_)->start();
    }
    accept();
  });
}

}  // namespace backend::http

#include "http_server.h"

#include "../core/service.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace dorvanik {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string_view view(beast::string_view s)
{
    return {s.data(), s.size()};
}

// How long a connection that was answered with an error and closed keeps taking what its client
// still sends, so that a reset does not destroy the answer before the client reads it.
constexpr std::chrono::milliseconds linger_time{2000};
constexpr std::size_t linger_bytes = 64 * 1024 * 1024;

} // namespace

class Session;

struct HttpServer::Impl
{
    Impl(const Service& s, const ServerLimits& l) : service(s), limits(l) {}

    const Service& service;
    const ServerLimits limits;
    std::atomic<bool> stopping{false};
    std::mutex mutex; // guards open and sessions
    std::condition_variable drained;
    std::size_t open = 0;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    // Declared last, destroyed first: pending handlers still own sessions, which unregister above.
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    asio::steady_timer retry{ioc};

    void accept();
    void refuse_busy(tcp::socket& socket);
};

class Session : public std::enable_shared_from_this<Session>
{
public:
    Session(tcp::socket&& socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {}

    ~Session()
    {
        const std::lock_guard lock(server_.mutex);
        server_.sessions.erase(this);
        --server_.open;
        server_.drained.notify_all();
    }

    void start()
    {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->wait_for_request(); });
    }

    // On stopping: a connection waiting for a request is closed now; one being answered closes
    // after its answer.
    void stop()
    {
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->idle_) {
                self->close();
            }
        });
    }

private:
    const ServerLimits& limits() const { return server_.limits; }

    void wait_for_request()
    {
        if (server_.stopping) {
            close();
            return;
        }
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits().max_header_bytes));
        parser_->body_limit(limits().max_body_bytes);
        if (buffer_.size() > 0) {
            read_header(); // the next request arrived with the last one
            return;
        }
        idle_ = true;
        stream_.expires_after(limits().idle_timeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->idle_ = false;
                                    self->buffer_.commit(n);
                                    if (ec) {
                                        self->close(); // idle too long, closed by the client, or stopping
                                        return;
                                    }
                                    self->read_header();
                                });
    }

    // The deadline covers the whole header from its first byte, however slowly it comes.
    void read_header()
    {
        stream_.expires_after(limits().header_timeout);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
    }

    void on_header(beast::error_code ec)
    {
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset) {
            close();
            return;
        }
        if (ec) {
            answer_error(ec == http::error::body_limit ? 413 : 400);
            return;
        }
        const auto& req = parser_->get();
        if (req.method() == http::verb::get || req.method() == http::verb::head) {
            // A GET carries no body; its bytes could not be trusted to start the next request.
            const auto length = req.find(http::field::content_length);
            if ((length != req.end() && length->value() != "0") ||
                req.find(http::field::transfer_encoding) != req.end()) {
                answer_error(length != req.end() && length->value().size() > 5 ? 413 : 400);
                return;
            }
            Response page = server_.service.handle(
                Request{view(req.method_string()), view(req.target()), view(req[http::field::host])});
            answer(std::move(page), req.keep_alive(), req.method() == http::verb::head);
            return;
        }
        // Other methods are refused, after their body is read within its limit.
        stream_.expires_after(limits().body_timeout);
        http::async_read(
            stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code body_ec, std::size_t) {
                if (body_ec == http::error::body_limit) {
                    self->answer_error(413);
                } else if (body_ec) {
                    self->answer_error(400);
                } else {
                    self->answer(Service::error_response(405), self->parser_->get().keep_alive(), false);
                }
            });
    }

    void answer_error(int status) { answer(Service::error_response(status), false, false); }

    void answer(Response page, bool keep_alive, bool head)
    {
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(parser_->get().version() == 10 ? 10 : 11);
        res->result(static_cast<unsigned>(page.status));
        res->set(http::field::content_type, page.content_type);
        res->set("X-Content-Type-Options", "nosniff");
        res->set("Content-Security-Policy",
                 "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; font-src 'self'");
        res->set(http::field::cache_control, "no-cache");
        if (head) {
            res->content_length(page.body.size());
        } else {
            res->body() = std::move(page.body);
            res->prepare_payload();
        }
        const bool again = keep_alive && !server_.stopping;
        res->keep_alive(again);
        const bool input_left = !parser_->is_done(); // an error answered before the request was read
        stream_.expires_after(limits().write_timeout);
        http::async_write(
            stream_, *res,
            [self = shared_from_this(), res, again, input_left](beast::error_code ec, std::size_t) {
                if (ec) {
                    self->close();
                } else if (again) {
                    self->wait_for_request();
                } else if (input_left) {
                    self->linger();
                } else {
                    self->close();
                }
            });
    }

    void linger()
    {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        discard_ = std::make_unique<char[]>(discard_size);
        stream_.expires_after(linger_time);
        drain();
    }

    void drain()
    {
        stream_.async_read_some(asio::buffer(discard_.get(), discard_size),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->lingered_ += n;
                                    if (ec || self->lingered_ > linger_bytes) {
                                        self->close();
                                        return;
                                    }
                                    self->drain();
                                });
    }

    void close()
    {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
    }

    static constexpr std::size_t discard_size = 16 * 1024;
    beast::tcp_stream stream_;
    HttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    bool idle_ = false;
    std::unique_ptr<char[]> discard_;
    std::size_t lingered_ = 0;
};

void HttpServer::Impl::accept()
{
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) {
            return; // stopping
        }
        if (ec) {
            // Out of file descriptors, for one: try again shortly rather than spin.
            std::cerr << "dorvanik-service: cannot accept a connection: " << ec.message() << "\n";
            retry.expires_after(std::chrono::milliseconds(100));
            retry.async_wait([this](beast::error_code wait_ec) {
                if (!wait_ec) {
                    accept();
                }
            });
            return;
        }
        beast::error_code option_ec;
        socket.set_option(tcp::no_delay(true), option_ec); // answers go out whole, without waiting
        std::shared_ptr<Session> session;
        {
            const std::lock_guard lock(mutex);
            if (open < limits.max_connections) {
                ++open;
                session = std::make_shared<Session>(std::move(socket), *this);
                sessions.emplace(session.get(), session);
            }
        }
        if (session) {
            session->start();
        } else {
            refuse_busy(socket);
        }
        accept();
    });
}

void HttpServer::Impl::refuse_busy(tcp::socket& socket)
{
    const Response page = Service::error_response(503);
    const std::string head = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + page.content_type +
                             "\r\nContent-Length: " + std::to_string(page.body.size()) +
                             "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n";
    beast::error_code ec;
    socket.non_blocking(true, ec);
    // A new connection's send buffer is empty: this does not wait, and what does not fit is dropped.
    socket.write_some(std::array{asio::buffer(head), asio::buffer(page.body)}, ec);
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
}

HttpServer::HttpServer(const Service& service, const ServerLimits& limits)
    : impl_(std::make_shared<Impl>(service, limits))
{}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const std::string& host, int port, std::string& error)
{
    beast::error_code ec;
    const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
        error = "not an IP address: " + host;
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    if (acceptor.open(endpoint.protocol(), ec) ||
        acceptor.set_option(asio::socket_base::reuse_address(true), ec) || acceptor.bind(endpoint, ec) ||
        acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
        error = ec.message();
        return false;
    }
    impl_->accept();
    return true;
}

void HttpServer::run()
{
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl_->limits.threads; ++i) {
        threads.emplace_back([impl = impl_] { impl->ioc.run(); });
    }
    impl_->ioc.run();
    for (auto& t : threads) {
        t.join();
    }
}

void HttpServer::stop(std::chrono::milliseconds grace)
{
    asio::post(impl_->ioc, [impl = impl_] {
        impl->stopping = true;
        beast::error_code ec;
        impl->acceptor.close(ec);
        impl->retry.cancel();
        std::vector<std::shared_ptr<Session>> open;
        {
            const std::lock_guard lock(impl->mutex);
            for (const auto& [raw, weak] : impl->sessions) {
                if (auto s = weak.lock()) {
                    open.push_back(std::move(s));
                }
            }
        }
        for (const auto& s : open) {
            s->stop();
        }
    });
    std::unique_lock lock(impl_->mutex);
    if (!impl_->drained.wait_for(lock, grace, [&] { return impl_->open == 0; })) {
        impl_->ioc.stop(); // a connection still busy after the grace period is given up
    }
}

} // namespace dorvanik

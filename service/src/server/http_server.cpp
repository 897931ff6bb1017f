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

#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace dorvanik {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
// Each connection lives on one event loop, run by one thread: no strands, no type-erased executors.
using Executor = asio::io_context::executor_type;
using Socket = asio::basic_stream_socket<tcp, Executor>;
using Stream = beast::basic_stream<tcp, Executor>;

std::string_view view(beast::string_view s)
{
    return {s.data(), s.size()};
}

// How long a connection that was answered with an error and closed keeps taking what its client
// still sends, so that a reset does not destroy the answer before the client reads it.
constexpr std::chrono::milliseconds linger_time{2000};
constexpr std::size_t linger_bytes = 64 * 1024 * 1024;

// The fields every answer carries after its Content-Type, up to the value of Cache-Control. The
// pages run no script of their own; the client asks for the next page of the service from the one
// it shows (connect-src), and writes it in place.
constexpr std::string_view fixed_fields =
    "\r\nServer: dorvanik-service"
    "\r\nX-Content-Type-Options: nosniff"
    "\r\nContent-Security-Policy: default-src 'none'; style-src "
    "'unsafe-inline'; img-src 'self'; font-src 'self'; connect-src 'self'"
    "\r\nCache-Control: ";

void append_number(std::string& out, std::size_t n)
{
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    out.append(digits.data(), end);
}

std::vector<std::unique_ptr<asio::io_context>> make_loops(std::size_t threads)
{
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
        loops.push_back(std::make_unique<asio::io_context>(1)); // run by one thread: no locking inside
    }
    return loops;
}

} // namespace

class Session;

struct HttpServer::Impl
{
    Impl(const Service& s, const ServerLimits& l) : service(s), limits(l)
    {
        for (auto& loop : loops) {
            keep_running.push_back(asio::make_work_guard(loop->get_executor()));
        }
    }

    const Service& service;
    const ServerLimits limits;
    std::atomic<bool> stopping{false};
    std::mutex mutex; // guards open and sessions
    std::condition_variable drained;
    std::size_t open = 0;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    // Declared last, destroyed first: pending handlers still own sessions, which unregister above.
    // One event loop per thread; new connections go to each in turn.
    std::vector<std::unique_ptr<asio::io_context>> loops = make_loops(limits.threads);
    std::vector<asio::executor_work_guard<Executor>> keep_running; // released on stopping
    std::size_t next_loop = 0;                                     // used on loops[0] only
    tcp::acceptor acceptor{*loops[0]};
    asio::steady_timer retry{*loops[0]};
    asio::steady_timer idle{*loops[0]};
    // When the last connection closed (or serving began); read and written under mutex.
    std::chrono::steady_clock::time_point quiet_since = std::chrono::steady_clock::now();

    void accept();
    void begin_stop();
    void watch_idle();
    void refuse_busy(Socket& socket);
};

class Session : public std::enable_shared_from_this<Session>
{
public:
    Session(Socket&& socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {}

    ~Session()
    {
        const std::lock_guard lock(server_.mutex);
        server_.sessions.erase(this);
        --server_.open;
        if (server_.open == 0) {
            server_.quiet_since = std::chrono::steady_clock::now();
        }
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
        if (ec) {
            if (!is_bad_request(ec)) {
                close(); // the client went away or was too slow: nobody is left to read an answer
            } else {
                answer_error(ec == http::error::body_limit ? 413 : 400);
            }
            return;
        }
        const auto& req = parser_->get();
        // HTTP/1.1 names its host exactly once; HTTP/1.0 may leave it out.
        const auto hosts = req.count(http::field::host);
        // A body whose end only a final "chunked" coding tells (HTTP/1.1 only) could be read as
        // none, and its bytes as the next request: such a request is refused and the connection
        // closed.
        const bool transfer_encoding = req.find(http::field::transfer_encoding) != req.end();
        if (hosts > 1 || (hosts == 0 && req.version() >= 11) ||
            (transfer_encoding && (req.version() < 11 || !parser_->chunked()))) {
            answer_error(400);
            return;
        }
        if (req.method() == http::verb::get || req.method() == http::verb::head) {
            // A GET carries no body; its bytes could not be trusted to start the next request.
            const auto length = req.find(http::field::content_length);
            if ((length != req.end() && length->value() != "0") || transfer_encoding) {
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
                if (body_ec && !is_bad_request(body_ec)) {
                    self->close();
                } else if (body_ec == http::error::body_limit) {
                    self->answer_error(413);
                } else if (body_ec) {
                    self->answer_error(400);
                } else {
                    self->answer(Service::error_response(405), self->parser_->get().keep_alive(), false);
                }
            });
    }

    // True for what the client sent wrong; false for a connection that closed, reset or timed
    // out, even in the middle of a request.
    static bool is_bad_request(beast::error_code ec)
    {
        return ec.category() == beast::error_code(http::error::bad_method).category() &&
               ec != http::error::end_of_stream && ec != http::error::partial_message;
    }

    void answer_error(int status) { answer(Service::error_response(status), false, false); }

    // The header is written into a buffer the connection keeps from answer to answer, and sent
    // with the body in one write.
    void answer(Response page, bool keep_alive, bool head)
    {
        const bool http10 = parser_->get().version() == 10;
        const bool again = keep_alive && !server_.stopping;
        head_.clear();
        head_ += http10 ? "HTTP/1.0 " : "HTTP/1.1 ";
        append_number(head_, static_cast<std::size_t>(page.status));
        head_ += ' ';
        head_ += view(http::obsolete_reason(static_cast<http::status>(page.status)));
        head_ += "\r\nContent-Type: ";
        head_ += page.content_type;
        head_ += fixed_fields;
        head_ += page.cache_control;
        head_ += "\r\nContent-Length: ";
        append_number(head_, page.body.size());
        if (!page.allow.empty()) {
            head_ += "\r\nAllow: ";
            head_ += page.allow;
        }
        if (http10 && again) {
            head_ += "\r\nConnection: keep-alive";
        } else if (!http10 && !again) {
            head_ += "\r\nConnection: close";
        }
        head_ += "\r\n\r\n";
        body_ = std::move(page.body);
        const std::array buffers{asio::const_buffer(head_.data(), head_.size()),
                                 asio::const_buffer(body_.data(), head ? 0 : body_.size())};
        const bool input_left = !parser_->is_done(); // an error answered before the request was read
        stream_.expires_after(limits().write_timeout);
        asio::async_write(stream_, buffers,
                          [self = shared_from_this(), again, input_left](beast::error_code ec, std::size_t) {
                              self->body_ = std::string(); // an idle connection holds no page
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
    Stream stream_;
    HttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string head_; // of the answer being sent
    std::string body_;
    bool idle_ = false;
    std::unique_ptr<char[]> discard_;
    std::size_t lingered_ = 0;
};

void HttpServer::Impl::accept()
{
    asio::io_context& loop = *loops[next_loop];
    next_loop = (next_loop + 1) % loops.size();
    acceptor.async_accept(loop, [this](beast::error_code ec, Socket socket) {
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

void HttpServer::Impl::refuse_busy(Socket& socket)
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

// Wakes once an idle period after the last connection closed, not on a fixed beat, so that a
// service nobody uses stays asleep until it ends.
void HttpServer::Impl::watch_idle()
{
    const auto period = limits.exit_when_idle;
    if (period.count() <= 0 || stopping) {
        return;
    }
    std::chrono::steady_clock::time_point due;
    {
        const std::lock_guard lock(mutex);
        due = (open == 0 ? quiet_since : std::chrono::steady_clock::now()) + period;
    }
    idle.expires_at(due);
    idle.async_wait([this, period](beast::error_code ec) {
        if (ec || stopping) {
            return;
        }
        bool quiet = false;
        {
            const std::lock_guard lock(mutex);
            quiet = open == 0 && std::chrono::steady_clock::now() - quiet_since >= period;
        }
        if (!quiet) {
            watch_idle();
            return;
        }
        std::cerr << "dorvanik-service: no connection for "
                  << std::chrono::duration_cast<std::chrono::seconds>(period).count()
                  << " s; ending until the next one\n";
        begin_stop();
        keep_running.clear();
    });
}

void HttpServer::Impl::begin_stop()
{
    stopping = true;
    beast::error_code ec;
    acceptor.close(ec);
    retry.cancel();
    idle.cancel();
    std::vector<std::shared_ptr<Session>> still_open;
    {
        const std::lock_guard lock(mutex);
        for (const auto& [raw, weak] : sessions) {
            if (auto s = weak.lock()) {
                still_open.push_back(std::move(s));
            }
        }
    }
    for (const auto& s : still_open) {
        s->stop();
    }
}

Result<void> HttpServer::listen(const std::string& host, int port)
{
    beast::error_code ec;
    const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
        return Error{"not an IP address: " + host};
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    if (acceptor.open(endpoint.protocol(), ec) ||
        acceptor.set_option(asio::socket_base::reuse_address(true), ec) || acceptor.bind(endpoint, ec) ||
        acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
        return Error{ec.message()};
    }
    impl_->accept();
    impl_->watch_idle();
    return {};
}

Result<void> HttpServer::adopt(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        (address.ss_family != AF_INET && address.ss_family != AF_INET6)) {
        ::close(fd);
        return Error{"the socket is not a TCP/IP socket"};
    }
    beast::error_code ec;
    if (impl_->acceptor.assign(address.ss_family == AF_INET ? tcp::v4() : tcp::v6(), fd, ec)) {
        ::close(fd);
        return Error{ec.message()};
    }
    impl_->accept();
    impl_->watch_idle();
    return {};
}

void HttpServer::run()
{
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl_->loops.size(); ++i) {
        threads.emplace_back([impl = impl_, i] { impl->loops[i]->run(); });
    }
    impl_->loops[0]->run();
    for (auto& t : threads) {
        t.join();
    }
}

void HttpServer::stop(std::chrono::milliseconds grace)
{
    // The handlers hold the server weakly: one posted after the loops ended (the service stopped
    // by itself once idle) stays in its loop, which the server owns, and a strong hold would keep
    // the server alive for ever.
    const std::weak_ptr<Impl> weak = impl_;
    asio::post(*impl_->loops[0], [weak] {
        if (const auto impl = weak.lock()) {
            impl->begin_stop();
        }
    });
    std::unique_lock lock(impl_->mutex);
    const bool drained = impl_->drained.wait_for(lock, grace, [&] { return impl_->open == 0; });
    lock.unlock();
    // Each loop ends when it has nothing left to do; one with a connection still busy after the
    // grace period is stopped, giving that connection up.
    asio::post(*impl_->loops[0], [weak] {
        if (const auto impl = weak.lock()) {
            impl->keep_running.clear();
        }
    });
    if (!drained) {
        for (auto& loop : impl_->loops) {
            loop->stop();
        }
    }
}

} // namespace dorvanik

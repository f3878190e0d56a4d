// The web front's server: one thread, Boost.Asio, Boost.Beast for HTTP and WebSocket. A visitor
// costs a bounded amount: a request is read into a buffer of fixed size within a deadline, a
// WebSocket message is at most MessageLimit, and between the session and the visitor one read
// is in flight each way (the next is read only when the last is written), so a visitor who
// floods or never reads is slowed down by its own session, never buffered for.
#include "web/server.h"

#include <sys/wait.h>
#include <unistd.h>

// clang-format off
#include <utility>  // before Asio 1.74, whose awaitable.hpp uses std::exchange without it
// clang-format on

#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/time_limits.h"
#include "web/route.h"
#include "web/visitor_process.h"

namespace web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using namespace std::chrono_literals;

// A request (its header) arrives within this, or the connection is closed.
constexpr auto RequestDeadline = 10s;
// Requests on one kept-alive connection.
constexpr int RequestsPerConnection = 100;
// A write to a visitor that takes no data for this long: a visitor who reads nothing, whose
// session is then hung up.
constexpr auto WriteDeadline = 60s;
// A visitor whose browser answers nothing, not even the pings, for this long has gone.
constexpr auto SilenceLimit = 60s;
// A connection that a response ends is closed in two steps (RFC 9112, 9.6): the response sent
// and the sending side shut, then what the visitor still sends (the rest of a refused request)
// read and dropped, for so long and so much at most, so that a close with unread data does not
// reset the connection and take the response with it.
constexpr auto LingerDeadline = 2s;
constexpr std::size_t LingerLimit = 64 * 1024;
// How long the sessions are given to end when the server stops.
constexpr auto StopGrace = 3s;

void Log(const std::string& line) { std::fprintf(stderr, "kslapp: web: %s\n", line.c_str()); }

struct Server;

// One visitor's session: the WebSocket, the session's terminal, and the process behind it.
class Visit : public std::enable_shared_from_this<Visit> {
 public:
  Visit(Server& server, tcp::socket socket, std::string address)
      : server_(server),
        ws_(std::move(socket)),
        terminal_(ws_.get_executor()),
        writeTimer_(ws_.get_executor()),
        address_(std::move(address)) {}
  void Start(Request request);
  void End();
  const std::string& address() const { return address_; }

 private:
  void Opened();
  void ReadTerminal();
  void WriteVisitor(std::size_t count);
  void ReadVisitor();
  void WriteTerminal();

  Server& server_;
  websocket::stream<beast::tcp_stream> ws_;
  asio::posix::stream_descriptor terminal_;
  asio::steady_timer writeTimer_;
  std::string address_;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::array<char, 16 * 1024> output_{};
  beast::flat_buffer input_{MessageLimit};
};

struct Server {
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::signal_set stops{io, SIGTERM, SIGINT, SIGHUP};
  asio::signal_set children{io, SIGCHLD};
  std::string program;
  std::vector<std::string> sessionOptions;  // the command line of each session after its name
  unsigned maxSessions = 32, maxPerAddress = 4;
  std::size_t maxConnections = 0;
  std::size_t connections = 0;                   // open TCP connections, sessions among them
  std::map<std::string, unsigned> sessionsFrom;  // by visitor address
  std::size_t sessions = 0;
  std::map<pid_t, std::string> processes;  // running sessions, by process
  std::map<Visit*, std::weak_ptr<Visit>> visits;
  bool stopping = false;
  bool acceptPaused = false;

  Room RoomFor(const std::string& address) const {
    auto it = sessionsFrom.find(address);
    return {stopping || sessions >= maxSessions, it != sessionsFrom.end() && it->second >= maxPerAddress};
  }
  void Take(const std::string& address) {
    ++sessions;
    ++sessionsFrom[address];
  }
  void Release(const std::string& address) {
    --sessions;
    if (--sessionsFrom[address] == 0) sessionsFrom.erase(address);
  }
  void Accept();
  void Closed();  // a connection has closed
  void Reap();
  void Stop();
};

// Counts a connection for as long as it is open.
struct ConnectionSlot {
  explicit ConnectionSlot(Server& s) : server(&s) { ++server->connections; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ~ConnectionSlot() { server->Closed(); }
  Server* server;
};

// The address a visitor comes from: the peer's, or behind a reverse proxy on this machine the
// one the proxy names in X-Real-IP.
std::string VisitorAddress(const tcp::socket& socket, const Request& request) {
  error_code ec;
  tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec) return "?";
  asio::ip::address address = peer.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  if (address.is_loopback()) {
    auto real = request.find("X-Real-IP");
    if (real != request.end()) {
      asio::ip::address named = asio::ip::make_address(std::string(real->value()), ec);
      if (!ec) return named.to_string();
    }
  }
  return address.to_string();
}

// One HTTP connection: requests read and answered in turn, until one opens a session.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, tcp::socket socket)
      : server_(server), slot_(server), stream_(std::move(socket)) {}
  void Read() {
    parser_.emplace();
    BoundParser(*parser_);
    stream_.expires_after(RequestDeadline);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code ec, std::size_t) { self->Answer(ec); });
  }

 private:
  void Answer(error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == http::error::partial_message || ec == asio::error::eof)
      return Close();
    if (ec) return Reply(400, "text/plain; charset=utf-8", "malformed request\n", false, false);
    Request request = parser_->release();
    const std::string address = VisitorAddress(stream_.socket(), request);
    web::Answer answer = Route(request, server_.RoomFor(address));
    if (answer.kind == web::Answer::Session && !server_.stopping) {
      stream_.expires_never();
      auto visit = std::make_shared<Visit>(server_, stream_.release_socket(), address);
      visit->Start(std::move(request));
      return;
    }
    const bool again = request.keep_alive() && ++served_ < RequestsPerConnection && answer.status < 400;
    Reply(answer.status, answer.contentType, answer.body, again, request.method() == http::verb::head,
          answer.gzipped);
  }

  void Reply(unsigned status, std::string_view type, std::string_view body, bool again, bool head,
             bool gzipped = false) {
    auto response = std::make_shared<http::response<http::span_body<const char>>>();
    response->result(status);
    response->version(11);
    response->set(http::field::server, "kslapp");
    response->set(http::field::content_type, beast::string_view(type.data(), type.size()));
    response->set(http::field::cache_control, "no-cache");
    response->set("X-Content-Type-Options", "nosniff");
    response->set(
        "Content-Security-Policy",
        "default-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self'; frame-ancestors 'self'");
    if (gzipped) response->set(http::field::content_encoding, "gzip");
    response->set(http::field::vary, "Accept-Encoding");
    response->keep_alive(again);
    response->content_length(body.size());
    if (!head) response->body() = {body.data(), body.size()};
    stream_.expires_after(WriteDeadline);
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response, again](error_code ec, std::size_t) {
                        if (ec) return self->Close();
                        if (!again) return self->Linger();
                        self->Read();
                      });
  }

  void Linger() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(LingerDeadline);
    Drain(0);
  }

  void Drain(std::size_t dropped) {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this(), dropped](error_code ec, std::size_t n) {
                              if (ec || dropped + n >= LingerLimit) return self->Close();
                              self->Drain(dropped + n);
                            });
  }

  void Close() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  Server& server_;
  ConnectionSlot slot_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{HeaderLimit + BodyLimit};
  std::optional<http::request_parser<http::string_body>> parser_;
  int served_ = 0;
};

void Visit::Start(Request request) {
  server_.Take(address_);
  server_.visits[this] = weak_from_this();
  ++server_.connections;
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = RequestDeadline;
  timeouts.idle_timeout = SilenceLimit;
  timeouts.keep_alive_pings = true;
  ws_.set_option(timeouts);
  ws_.read_message_max(MessageLimit);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "kslapp"); }));
  ws_.async_accept(request, [self = shared_from_this()](error_code ec) {
    if (ec) return self->End();
    self->Opened();
  });
}

void Visit::Opened() {
  std::optional<VisitorProcess> process = StartVisitorProcess(server_.program, server_.sessionOptions);
  if (!process) {
    Log("a session for " + address_ + " could not start: " + std::strerror(errno));
    return End();
  }
  pid_ = process->pid;
  server_.processes[pid_] = address_;
  terminal_.assign(process->terminal);
  Log("session " + std::to_string(pid_) + " for " + address_ + " started");
  ws_.binary(true);
  ReadTerminal();
  ReadVisitor();
}

void Visit::ReadTerminal() {
  terminal_.async_read_some(asio::buffer(output_), [self = shared_from_this()](error_code ec, std::size_t n) {
    // The session has ended (EIO once its last process has closed the terminal): the visitor
    // is told so by a close of the WebSocket.
    if (ec) {
      if (self->ended_) return;
      self->ended_ = true;
      self->ws_.async_close(websocket::close_code::normal, [self](error_code) { self->End(); });
      return;
    }
    self->WriteVisitor(n);
  });
}

void Visit::WriteVisitor(std::size_t count) {
  writeTimer_.expires_after(WriteDeadline);
  writeTimer_.async_wait([self = shared_from_this()](error_code ec) {
    if (!ec) {
      Log("the visitor " + self->address_ + " reads nothing: session hung up");
      self->End();
    }
  });
  ws_.async_write(asio::buffer(output_.data(), count),
                  [self = shared_from_this()](error_code ec, std::size_t) {
                    self->writeTimer_.cancel();
                    if (ec) return self->End();
                    self->ReadTerminal();
                  });
}

void Visit::ReadVisitor() {
  input_.clear();
  ws_.async_read(input_, [self = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return self->End();
    if (self->ws_.got_text()) {
      // A text message is the page's word about its terminal: "resize COLUMNS ROWS".
      if (auto size = ResizeMessage(beast::buffers_to_string(self->input_.data())))
        ResizeTerminal(self->terminal_.native_handle(), size->columns, size->rows);
      return self->ReadVisitor();
    }
    self->WriteTerminal();
  });
}

void Visit::WriteTerminal() {
  asio::async_write(terminal_, input_.data(), [self = shared_from_this()](error_code ec, std::size_t) {
    if (ec) return self->End();
    self->ReadVisitor();
  });
}

// The visitor has gone (or the session has): the terminal is closed, which hangs the session
// up, and the WebSocket with it.
void Visit::End() {
  if (server_.visits.erase(this) == 0) return;
  ended_ = true;
  error_code ignored;
  writeTimer_.cancel();
  terminal_.close(ignored);
  beast::get_lowest_layer(ws_).close();
  server_.Closed();
  server_.Release(address_);
}

void Server::Accept() {
  // Past the limit of connections, the next ones wait in the listen queue until one closes.
  if (connections >= maxConnections) {
    acceptPaused = true;
    return;
  }
  acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (!ec) std::make_shared<Connection>(*this, std::move(socket))->Read();
    Accept();
  });
}

void Server::Closed() {
  --connections;
  if (acceptPaused && !stopping && connections < maxConnections) {
    acceptPaused = false;
    Accept();
  }
}

void Server::Reap() {
  children.async_wait([this](error_code ec, int) {
    if (ec) return;
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
      auto it = processes.find(pid);
      std::string who = it == processes.end() ? "?" : it->second;
      if (it != processes.end()) processes.erase(it);
      std::string how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                          : "signal " + std::to_string(WTERMSIG(status));
      Log("session " + std::to_string(pid) + " for " + who + " ended: " + how);
    }
    if (stopping && processes.empty()) io.stop();
    Reap();
  });
}

void Server::Stop() {
  stopping = true;
  error_code ignored;
  acceptor.close(ignored);
  for (auto& [visit, weak] : std::map(visits))
    if (auto alive = weak.lock()) alive->End();
  if (processes.empty()) return io.stop();
  auto timer = std::make_shared<asio::steady_timer>(io, StopGrace);
  timer->async_wait([this, timer](error_code) { io.stop(); });
}

}  // namespace

int Serve(const door::Options& options, const std::string& program) {
  Server server;
  server.program = program;
  server.sessionOptions = {"--idle",
                           std::to_string(options.idleSeconds.value_or(door::DefaultDoorIdleSeconds))};
  if (options.lockWaitSeconds)
    server.sessionOptions.insert(server.sessionOptions.end(),
                                 {"--lock-wait", std::to_string(*options.lockWaitSeconds)});
  server.maxSessions = options.webMax;
  server.maxPerAddress = options.webMaxPerAddress;
  // Room for every session, and for pages and handshakes in progress: a browser loads the page
  // over up to six connections at once.
  server.maxConnections = std::size_t{4} * options.webMax + 64;
  error_code ec;
  asio::ip::address address = asio::ip::make_address(options.webAddress, ec);
  if (ec) {
    Log("'" + options.webAddress + "' is not an IP address");
    return door::UsageExitCode;
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(options.webPort));
  server.acceptor.open(endpoint.protocol(), ec);
  if (!ec) server.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) server.acceptor.bind(endpoint, ec);
  if (!ec) server.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    Log("cannot listen on " + options.webAddress + ":" + std::to_string(options.webPort) + ": " +
        ec.message());
    return 69;
  }
  signal(SIGPIPE, SIG_IGN);
  tcp::endpoint bound = server.acceptor.local_endpoint();
  std::string shown =
      bound.address().is_v6() ? "[" + bound.address().to_string() + "]" : bound.address().to_string();
  shown += ":" + std::to_string(bound.port());
  std::printf("%s\n", shown.c_str());
  std::fflush(stdout);
  Log("serving http://" + shown + "/ (at most " + std::to_string(server.maxSessions) + " sessions, " +
      std::to_string(server.maxPerAddress) + " from one address)");
  server.stops.async_wait([&server](error_code ec, int) {
    if (!ec) server.Stop();
  });
  server.Reap();
  server.Accept();
  server.io.run();
  return 0;
}

}  // namespace web

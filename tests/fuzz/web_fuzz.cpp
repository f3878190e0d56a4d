// libFuzzer target for what a visitor sends the web front. The input's first byte splits it: up
// to there an HTTP request, read by a parser bounded as the server bounds it and answered by
// Route; after it WebSocket frames, read by a server-side stream with the server's message
// limit, its text messages taken as the page's resize words. Whatever comes, the parser stays
// within its limits, an answer is one of the server's, and no message outgrows its limit.
// clang-format off
#include <utility>  // before Asio 1.74, whose awaitable.hpp uses std::exchange without it
// clang-format on

#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "web/assets.h"
#include "web/route.h"

namespace web {
// The page's files are not the fuzzer's business: one stands for them all.
const Asset* FindAsset(std::string_view path) {
  static const Asset page{"/", "text/html; charset=utf-8", "<!DOCTYPE html>", "\x1f\x8b"};
  return path == "/" ? &page : nullptr;
}
}  // namespace web

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

void Request(std::string_view bytes) {
  http::request_parser<http::string_body> parser;
  web::BoundParser(parser);
  parser.eager(true);
  beast::error_code ec;
  std::size_t at = 0;
  while (at < bytes.size() && !parser.is_done()) {
    std::size_t used = parser.put(boost::asio::buffer(bytes.data() + at, bytes.size() - at), ec);
    if (ec == http::error::need_more) break;
    if (ec) return;  // the server answers 400
    if (used == 0) break;
    at += used;
  }
  if (!parser.is_done()) return;
  if (parser.get().body().size() > web::BodyLimit) std::abort();
  for (web::Room room : {web::Room{}, web::Room{true, false}}) {
    web::Answer answer = web::Route(parser.get(), room);
    if (answer.status != 101 && answer.status != 200 && answer.status != 204 && answer.status != 503 &&
        (answer.status < 400 || answer.status > 405))
      std::abort();
    if (room.sessionsFull && answer.kind == web::Answer::Session) std::abort();
  }
}

void Frames(std::string_view bytes) {
  boost::asio::io_context io;
  websocket::stream<beast::test::stream> ws(io);
  ws.next_layer().append(bytes);
  ws.next_layer().close_remote();
  ws.read_message_max(web::MessageLimit);
  // The stream is past its handshake: the server's side of an open session.
  ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  beast::get_lowest_layer(ws);
  http::request<http::empty_body> upgrade{http::verb::get, "/session", 11};
  upgrade.set(http::field::host, "h");
  upgrade.set(http::field::upgrade, "websocket");
  upgrade.set(http::field::connection, "upgrade");
  upgrade.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  upgrade.set(http::field::sec_websocket_version, "13");
  beast::error_code ec;
  ws.accept(upgrade, ec);
  if (ec) return;
  for (int messages = 0; messages < 64; ++messages) {
    beast::flat_buffer buffer{web::MessageLimit};
    ws.read(buffer, ec);
    if (ec) return;
    if (buffer.size() > web::MessageLimit) std::abort();
    if (ws.got_text()) {
      if (auto size = web::ResizeMessage(beast::buffers_to_string(buffer.data())))
        if (size->columns == 0 || size->rows == 0 || size->columns > 1000 || size->rows > 1000) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = std::min<std::size_t>(data[0] * 16u, size - 1);
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  Request(rest.substr(0, split));
  Frames(rest.substr(split));
  return 0;
}

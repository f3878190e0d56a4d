// What the web front answers to one HTTP request, as a value: the page's files, the busy page,
// the way into a session, or a refusal. No I/O, so that the fuzz target and the tests can run it.
#pragma once

#include <boost/beast/http.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace web {

using Request = boost::beast::http::request<boost::beast::http::string_body>;

// The bounds of what a visitor may send.
inline constexpr std::size_t HeaderLimit = 8 * 1024;
inline constexpr std::size_t BodyLimit = 1024;
inline constexpr std::size_t MessageLimit = 4 * 1024;  // one WebSocket message of keys

struct Room {
  bool sessionsFull = false;  // --web-max sessions are running
  bool addressFull = false;   // --web-max-per-address of them come from this visitor's address
};

struct Answer {
  enum Kind { File, Session, Refusal } kind = Refusal;
  unsigned status = 400;
  std::string_view contentType;  // of a File, or the refusal's text
  std::string_view body;
  bool gzipped = false;  // body is compressed by gzip (Content-Encoding)
};

// The path of the WebSocket that carries a session.
inline constexpr std::string_view SessionPath = "/session";

Answer Route(const Request& request, const Room& room);

// A parser of one request, bounded as every request is.
void BoundParser(boost::beast::http::request_parser<boost::beast::http::string_body>& parser);

// A text message from the page: "resize COLUMNS ROWS", its terminal's new size.
struct Resize {
  unsigned columns = 0, rows = 0;
};
std::optional<Resize> ResizeMessage(std::string_view text);

// Accept-Encoding takes gzip (not refused with q=0).
bool TakesGzip(std::string_view acceptEncoding);

// A browser's Origin is the page's own: the same host and port as the request's Host.
bool SameOrigin(std::string_view origin, std::string_view host);

}  // namespace web

// The answer to one HTTP request: which file, or whether a session may start.
#include "web/route.h"

#include <algorithm>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cctype>
#include <charconv>

#include "web/assets.h"

namespace web {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view Text = "text/plain; charset=utf-8";
constexpr std::string_view Html = "text/html; charset=utf-8";

// Said to a visitor past the limits, in place of the page.
constexpr std::string_view BusyPage =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>KeSTReL: all lines "
    "busy</title>\n<style>body{background:#000;color:#aaa;font-family:monospace;margin:3em}</style>"
    "</head>\n<body><h1>All lines are busy</h1><p>Every line of the application is taken just now. "
    "Please try again in a few minutes.</p></body></html>\n";

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

Answer Refuse(unsigned status, std::string_view why) { return {Answer::Refusal, status, Text, why}; }

}  // namespace

bool SameOrigin(std::string_view origin, std::string_view host) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (origin.size() > scheme.size() && EqualNoCase(origin.substr(0, scheme.size()), scheme))
      return !host.empty() && EqualNoCase(origin.substr(scheme.size()), host);
  }
  return false;
}

bool TakesGzip(std::string_view acceptEncoding) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  while (!acceptEncoding.empty()) {
    std::size_t comma = acceptEncoding.find(',');
    std::string_view item = acceptEncoding.substr(0, comma);
    acceptEncoding = comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
    std::size_t semicolon = item.find(';');
    std::string_view coding = trim(item.substr(0, semicolon));
    if (!EqualNoCase(coding, "gzip") && coding != "*") continue;
    if (semicolon == std::string_view::npos) return true;
    std::string_view weight = trim(item.substr(semicolon + 1));
    // q=0, q=0.0, q=0.000: refused; any other weight takes it.
    if (!(weight.starts_with("q=0") || weight.starts_with("Q=0"))) return true;
    weight.remove_prefix(3);
    if (weight.starts_with(".")) weight.remove_prefix(1);
    if (weight.find_first_not_of('0') != std::string_view::npos) return true;
    return false;
  }
  return false;
}

Answer Route(const Request& request, const Room& room) {
  const std::string_view target{request.target().data(), request.target().size()};
  const std::string_view path = target.substr(0, target.find('?'));
  const bool head = request.method() == http::verb::head;
  if (request.method() != http::verb::get && !head) return Refuse(405, "only GET and HEAD are served\n");
  if (path == SessionPath) {
    if (!boost::beast::websocket::is_upgrade(request)) return Refuse(400, "a session is a WebSocket\n");
    auto origin = request.find(http::field::origin);
    auto host = request.find(http::field::host);
    if (origin == request.end() || host == request.end() ||
        !SameOrigin({origin->value().data(), origin->value().size()},
                    {host->value().data(), host->value().size()}))
      return Refuse(403, "a session is opened from the page itself\n");
    if (room.sessionsFull || room.addressFull) return Refuse(503, "all lines are busy\n");
    return {Answer::Session, 101, {}, {}};
  }
  if (path == "/favicon.ico") return {Answer::File, 204, Text, {}};
  if (path == "/" && (room.sessionsFull || room.addressFull)) return {Answer::File, 503, Html, BusyPage};
  if (const Asset* asset = FindAsset(path)) {
    auto accept = request.find(http::field::accept_encoding);
    if (!asset->gzipped.empty() && accept != request.end() && TakesGzip(accept->value()))
      return {Answer::File, 200, asset->contentType, asset->gzipped, true};
    return {Answer::File, 200, asset->contentType, asset->body};
  }
  return Refuse(404, "not found\n");
}

void BoundParser(http::request_parser<http::string_body>& parser) {
  parser.header_limit(HeaderLimit);
  parser.body_limit(BodyLimit);
}

std::optional<Resize> ResizeMessage(std::string_view text) {
  constexpr std::string_view word = "resize ";
  if (!text.starts_with(word)) return std::nullopt;
  text.remove_prefix(word.size());
  Resize size;
  const char* end = text.data() + text.size();
  auto [middle, e1] = std::from_chars(text.data(), end, size.columns);
  if (e1 != std::errc{} || middle == end || *middle != ' ') return std::nullopt;
  auto [last, e2] = std::from_chars(middle + 1, end, size.rows);
  if (e2 != std::errc{} || last != end) return std::nullopt;
  // A terminal of 1 to 1000 cells each way; the program says itself what it makes of a small one.
  if (size.columns < 1 || size.columns > 1000 || size.rows < 1 || size.rows > 1000) return std::nullopt;
  return size;
}

}  // namespace web

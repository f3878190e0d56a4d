// The web front's answers as values: which requests open a session, get a file or are refused.
#include <gtest/gtest.h>

#include "web/route.h"

namespace {

namespace http = boost::beast::http;

web::Request Get(std::string target, std::initializer_list<std::pair<const char*, const char*>> fields = {}) {
  web::Request request{http::verb::get, target, 11};
  for (auto& [name, value] : fields) request.set(name, value);
  return request;
}

web::Request Upgrade(const char* origin, const char* host = "example.org:8080") {
  web::Request request = Get("/session", {{"Host", host},
                                          {"Connection", "Upgrade"},
                                          {"Upgrade", "websocket"},
                                          {"Sec-WebSocket-Version", "13"},
                                          {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}});
  if (origin != nullptr) request.set(http::field::origin, origin);
  return request;
}

TEST(WebRoute, SessionsOpenOnlyFromThePagesOwnOrigin) {
  struct Case {
    const char* origin;
    const char* host;
    unsigned status;
  } cases[] = {
      {"http://example.org:8080", "example.org:8080", 101},
      {"HTTPS://Example.ORG:8080", "example.org:8080", 101},
      {"https://example.org", "example.org", 101},
      {"http://example.org", "example.org:8080", 403},  // another port is another site
      {"http://evil.example", "example.org:8080", 403},
      {"http://example.org:8080.evil.example", "example.org:8080", 403},
      {"null", "example.org:8080", 403},
      {"file://", "example.org:8080", 403},
      {nullptr, "example.org:8080", 403},
      {"http://", "", 403},
  };
  for (const Case& c : cases) {
    web::Answer answer = web::Route(Upgrade(c.origin, c.host), {});
    EXPECT_EQ(answer.status, c.status) << (c.origin ? c.origin : "(none)") << " for " << c.host;
    EXPECT_EQ(answer.kind == web::Answer::Session, c.status == 101);
  }
}

TEST(WebRoute, PastTheLimitsTheBusyPageAndNoSession) {
  for (web::Room room : {web::Room{true, false}, web::Room{false, true}}) {
    EXPECT_EQ(web::Route(Upgrade("http://example.org:8080"), room).status, 503u);
    web::Answer page = web::Route(Get("/"), room);
    EXPECT_EQ(page.status, 503u);
    EXPECT_NE(page.body.find("All lines are busy"), std::string_view::npos);
    EXPECT_EQ(web::Route(Get("/xterm.js"), room).status, 200u);  // the files a running page needs
  }
}

TEST(WebRoute, TheFilesAndNothingElse) {
  for (const char* path :
       {"/", "/?x=1", "/kslapp.js", "/kslapp.css", "/xterm.js", "/xterm.css", "/addon-webgl.js"}) {
    web::Answer answer = web::Route(Get(path), {});
    EXPECT_EQ(answer.status, 200u) << path;
    EXPECT_FALSE(answer.body.empty()) << path;
  }
  EXPECT_NE(web::Route(Get("/"), {}).body.find("/kslapp.js"), std::string_view::npos);
  for (const char* path : {"/../etc/passwd", "/index.html/", "//xterm.js", "/KSL.APP", "*", "/session"})
    EXPECT_GE(web::Route(Get(path), {}).status, 400u) << path;
  web::Request post = Get("/");
  post.method(http::verb::post);
  EXPECT_EQ(web::Route(post, {}).status, 405u);
}

TEST(WebRoute, GzipWhereTheBrowserTakesIt) {
  struct Case {
    const char* accept;
    bool gzip;
  } cases[] = {
      {"gzip, deflate, br, zstd", true},
      {"GZIP", true},
      {"br;q=1.0, gzip;q=0.8", true},
      {"*", true},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"deflate", false},
      {"", false},
      {"gzipx", false},
      {"x-gzip2, identity", false},
  };
  for (const Case& c : cases) EXPECT_EQ(web::TakesGzip(c.accept), c.gzip) << c.accept;
  web::Answer plain = web::Route(Get("/xterm.js"), {});
  web::Answer packed = web::Route(Get("/xterm.js", {{"Accept-Encoding", "gzip"}}), {});
  EXPECT_FALSE(plain.gzipped);
  EXPECT_TRUE(packed.gzipped);
  EXPECT_TRUE(packed.body.starts_with("\x1f\x8b"));
  EXPECT_LT(packed.body.size(), plain.body.size() / 2);
}

TEST(WebRoute, ResizeMessages) {
  EXPECT_EQ(web::ResizeMessage("resize 80 25")->columns, 80u);
  EXPECT_EQ(web::ResizeMessage("resize 132 43")->rows, 43u);
  for (const char* bad :
       {"resize 0 25", "resize 80 0", "resize 1001 25", "resize 80", "resize 80 25 ", "resize -1 25",
        "resize 80x25", "Resize 80 25", "", "resize 99999999999999999999 25"})
    EXPECT_FALSE(web::ResizeMessage(bad)) << bad;
}

}  // namespace

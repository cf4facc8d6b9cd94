/*
 * Sends requests from a client to a local web server and checks how they end: with a body, or with
 * an error text and no body. Get only starts a request; it moves on and completes as the test
 * steps frames, so the tests loop over rt->Step() under a wall-clock deadline. The fixture's
 * routes provoke particular outcomes, and the client's limits are set through SetOptions before
 * the requests they should apply to. Counters shared with the slow route show how many requests
 * the server handled at once.
 */
#include "platform/net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/register.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/raw_assets.h"
#include "support/local_http_server.h"
#include "tests/platform/net/net_fixture.h"

namespace engine {
namespace {

using testing_support::LocalHttpServer;

class HttpClientTest : public test::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();

    auto& s = server.Server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      // The explicit length of 7 keeps the bytes after the embedded zero, which a plain C string
      // would lose.
      res.set_content(std::string("\x89PNG\0\x01\x02", 7), "application/octet-stream");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>not here</html>", "text/html");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      const int now = ++concurrent;
      int seen = maxConcurrent.load();
      // Raises the maximum to now unless it is already that high. When another thread changes it
      // first, the exchange fails and reloads seen, so the check repeats: with now 2 and a maximum
      // that has just become 3, the loop ends and 3 stays.
      while (now > seen && !maxConcurrent.compare_exchange_weak(seen, now)) {
      }
      // Read when the request is handled, so a test that changes slowMs must do so before sending.
      std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
      --concurrent;
      res.set_content("late", "text/plain");
    });
    s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(30, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("short", 5);
        return false;  // the connection closes 25 bytes early
      });
    });
    s.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
      // Ten pieces of 1000 bytes, 30 ms apart, take about 300 ms, long enough for frames to see
      // the body half arrived.
      res.set_content_provider(10 * 1000, "text/plain",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                 const std::string chunk(1000, 'x');
                                 sink.write(chunk.data(), chunk.size());
                                 (void)offset;
                                 return true;
                               });
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100, 'b'), "text/plain");
    });
    s.Get("/loop",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    s.Get("/to-hello",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    ASSERT_GT(server.Start(), 0);
  }

  HttpClient& Client() { return rt->Service<HttpClient>(); }

  // Steps frames until the request completes, for at most `seconds` of wall time.
  bool StepUntilDone(const std::shared_ptr<WebRequest>& r, double seconds = 5) {
    // The seconds become whole milliseconds, so the default 5 gives 5000. Running out of time is
    // no failure here; the caller checks the result.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!r->IsDone() && std::chrono::steady_clock::now() < until) {
      rt->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r->IsDone();
  }

  LocalHttpServer server;
  std::atomic<int> concurrent{0};
  std::atomic<int> maxConcurrent{0};
  // Longer than the 0.3 s limit of the failure cases, so that /slow times out there: 400 ms
  // against 300.
  int slowMs = 400;
};

TEST_F(HttpClientTest, TextAndBytesArriveWithTheirStatusOnALaterFrame) {
  auto text = Client().Get(server.Url("/hello"));
  auto bytes = Client().Get(server.Url("/bytes"));
  EXPECT_FALSE(text->IsDone()) << "never inside the call that sent it";
  EXPECT_EQ(Client().PendingCount(), 2u);
  ASSERT_TRUE(StepUntilDone(text));
  ASSERT_TRUE(StepUntilDone(bytes));

  EXPECT_TRUE(text->Succeeded()) << text->Error();
  EXPECT_EQ(text->Status(), 200);
  EXPECT_EQ(text->Text(), "hello");
  EXPECT_FLOAT_EQ(text->Progress(), 1.0f);
  ASSERT_TRUE(bytes->Succeeded()) << bytes->Error();
  const std::vector<uint8_t> want{0x89, 'P', 'N', 'G', 0, 1, 2};
  EXPECT_EQ(std::vector<uint8_t>(bytes->Bytes().begin(), bytes->Bytes().end()), want);
  EXPECT_EQ(Client().PendingCount(), 0u);
}

TEST_F(HttpClientTest, ATaskAwaitingARequestResumesWhenItCompletes) {
  struct Fetcher : Component {
    std::string url;
    std::string text;
    bool resumed = false;
    Routine Fetch() {
      auto r = GetRuntime().Service<HttpClient>().Get(url);
      co_await r;
      // Copied into the member because r is a local of the task and goes when the task ends.
      text = std::string(r->Text());
      resumed = true;
    }
  };
  auto* f = Entity::Create("Fetcher")->AddComponent<Fetcher>();
  f->url = server.Url("/to-hello");
  f->StartTask(f->Fetch());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!f->resumed && std::chrono::steady_clock::now() < until) rt->Step();
  EXPECT_TRUE(f->resumed);
  EXPECT_EQ(f->text, "hello") << "the redirect is followed";
}

// One way for a request to fail, with what it must report; the name also becomes part of the
// test's name.
struct FailureCase {
  const char* name;
  const char* path;   // on the test server
  int status;         // the status the request reports
  const char* error;  // a part of the error text
};

// gtest finds this by its argument type and prints the name instead of the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class HttpClientFailures : public HttpClientTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpClientFailures, EndAsAnErrorWithItsTextAndNoBody) {
  const FailureCase& c = GetParam();
  HttpOptions o;
  // Each limit is set below what one route delivers: 400 ms against 0.3 s, 100 bytes against 50,
  // and endless redirects against 3.
  o.totalTimeoutSeconds = 0.3;
  o.maxBodyBytes = 50;
  o.maxRedirects = 3;
  Client().SetOptions(o);
  LogCapture logs;
  auto r = Client().Get(server.Url(c.path));
  ASSERT_TRUE(StepUntilDone(r));
  EXPECT_FALSE(r->Succeeded());
  // Status and outcome are separate: a truncated body still reports 200, since the status line had
  // arrived, while a timeout with no answer reports 0.
  EXPECT_EQ(r->Status(), c.status);
  EXPECT_NE(r->Error().find(c.error), std::string::npos) << r->Error();
  EXPECT_TRUE(r->Bytes().empty()) << "a failed answer hands out no body";
  EXPECT_EQ(Client().PendingCount(), 0u);
}

// The texts are fragments; "imed out" and "rotocol" leave off the first letter so that either a
// capital or a small one matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientFailures,
    ::testing::Values(FailureCase{"NotFound", "/missing", 404, "404 Not Found"},
                      FailureCase{"ServerError", "/broken", 500, "500 Internal Server Error"},
                      FailureCase{"SlowBeyondTheTimeout", "/slow", 0, "imed out"},
                      FailureCase{"TruncatedBody", "/truncated", 200, "transfer closed"},
                      FailureCase{"LargerThanTheBound", "/big", 200, "larger than 50 bytes"},
                      FailureCase{"RedirectLoop", "/loop", 302, "redirects"},
                      FailureCase{"RedirectToAFile", "/to-file", 302, "rotocol"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, AServerThatIsDownIsAnErrorWithoutAStatus) {
  // A port held but not listening: refused, and no other test's server can take it meanwhile.
  const int held = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(held, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  // The port is zero from the initialisation, so the system picks a free one, and getsockname
  // reads back which.
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&at), &size), 0);
  const int port = ntohs(at.sin_port);
  auto r = Client().Get("http://127.0.0.1:" + std::to_string(port) + "/hello");
  const bool done = StepUntilDone(r);
  // Closed only when the wait for the request is over, and before the assertion below, which would
  // otherwise leave the function with the socket open.
  close(held);
  ASSERT_TRUE(done);
  EXPECT_FALSE(r->Succeeded());
  EXPECT_EQ(r->Status(), 0);
  EXPECT_FALSE(r->Error().empty());
}

TEST_F(HttpClientTest, AddressesThatAreNotHttpOrTheRawAssetsAreRefusedAndNothingIsContacted) {
  for (const std::string& url :
       std::vector<std::string>{"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "javascript:alert(1)",
                                "", "no address at all", "http://",
                                "dict://127.0.0.1:" + std::to_string(server.Port()) + "/"}) {
    // A fresh capture per address, so a message logged for an earlier one cannot satisfy this
    // check.
    LogCapture logs;
    auto r = Client().Get(url);
    EXPECT_FALSE(r->IsDone()) << url << ": answered in a later frame, like any request";
    ASSERT_TRUE(StepUntilDone(r)) << url;
    EXPECT_FALSE(r->Succeeded()) << url;
    EXPECT_FALSE(r->Error().empty()) << url;
    EXPECT_TRUE(logs.Contains("web request refused")) << url;
  }
  EXPECT_EQ(server.Requests(), 0);
}

TEST_F(HttpClientTest, AFileAddressIsReadFromTheRawAssetsFolderOnly) {
  auto inside = Client().Get("file://" + RawAssets::Path(*rt) + "/readme.txt");
  ASSERT_TRUE(StepUntilDone(inside));
  EXPECT_TRUE(inside->Succeeded()) << inside->Error();
  EXPECT_EQ(inside->Text(), "raw assets of the sound tests\n");

  LogCapture logs;
  auto outside = Client().Get("file:///etc/passwd");
  ASSERT_TRUE(StepUntilDone(outside));
  EXPECT_FALSE(outside->Succeeded());
}

TEST_F(HttpClientTest, ACancelEndsTheRequestAtOnceAndLetsGoOfTheTransfer) {
  auto r = Client().Get(server.Url("/slow"));
  // Five frames pass without waiting, normally far less than the 400 ms the route sleeps, so the
  // request is still under way.
  for (int i = 0; i < 5; ++i) rt->Step();
  ASSERT_FALSE(r->IsDone());
  r->Cancel();
  // The request itself is over as soon as Cancel returns; the client's pending count is checked
  // only after one more step.
  EXPECT_TRUE(r->IsDone());
  EXPECT_TRUE(r->IsCancelled());
  EXPECT_EQ(r->Error(), "cancelled");
  rt->Step();
  EXPECT_EQ(Client().PendingCount(), 0u);

  auto disposed = Client().Get(server.Url("/slow"));
  disposed->Dispose();
  rt->Step();
  EXPECT_EQ(Client().PendingCount(), 0u);
  EXPECT_FALSE(disposed->Succeeded());
}

TEST_F(HttpClientTest, AtMostTheParallelBoundRunsAtOnceAndTheRestWaitTheirTurn) {
  HttpOptions o;
  o.maxParallel = 2;
  Client().SetOptions(o);
  // Five requests, two at a time, take three rounds: about 450 ms, well inside the 5 s allowed for
  // each.
  slowMs = 150;
  std::vector<std::shared_ptr<WebRequest>> rs;
  for (int i = 0; i < 5; ++i) rs.push_back(Client().Get(server.Url("/slow")));
  for (auto& r : rs) ASSERT_TRUE(StepUntilDone(r));
  for (auto& r : rs) EXPECT_TRUE(r->Succeeded()) << r->Error();
  // Counted on the server, so it measures requests actually handled together, not what the client
  // says of itself. The lower bound shows that the counter was in use.
  EXPECT_LE(maxConcurrent.load(), 2);
  EXPECT_GE(maxConcurrent.load(), 1);
}

TEST_F(HttpClientTest, ProgressRisesWhileTheBodyArrives) {
  auto r = Client().Get(server.Url("/trickle"));
  float seen = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!r->IsDone() && std::chrono::steady_clock::now() < until) {
    rt->Step();
    // Sampled only while unfinished, because a completed request reports 1.0 and would break the
    // check that seen stays below 1.
    if (!r->IsDone()) seen = std::max(seen, r->Progress());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(r->Succeeded()) << r->Error();
  EXPECT_EQ(r->Bytes().size(), 10000u);
  EXPECT_GT(seen, 0.0f);
  EXPECT_LT(seen, 1.0f);
}

// `bytes` zero bytes, gzip-compressed by the system's gzip (about a thousandth of the size).
std::string Gzipped(size_t bytes, char fill) {
  std::string command = "head -c " + std::to_string(bytes) + " /dev/zero";
  // tr turns each zero byte into fill and keeps the size. The character lands between single
  // quotes in a shell command, so it must not be a quote itself.
  if (fill != '\0') command += std::string(" | tr '\\0' '") + fill + "'";
  command += " | gzip -c";
  std::string out;
  // If the pipe cannot be opened the result is an empty string, which the size check on bomb would
  // catch.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST_F(HttpClientTest, NoFrameTakesMoreThanItsBudgetAndABodyPastItsBoundEndsAtOnce) {
  // Static, so it is compressed once and still there for the handlers, which hold the body by
  // reference.
  static const std::string bomb = Gzipped(size_t{200} << 20, '\0');  // 200 MiB as ~200 KiB
  static const std::string packed = Gzipped(size_t{5} << 20, 'a');
  ASSERT_GT(bomb.size(), 1000u);
  ASSERT_LT(bomb.size(), size_t{1} << 20);
  auto& s = server.Server();
  auto gzip = [](const std::string& body) {
    return [&body](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(body, "application/octet-stream");
    };
  };
  s.Get("/bomb", gzip(bomb));
  s.Get("/packed", gzip(packed));
  s.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(size_t{6} << 20, 'p'), "application/octet-stream");
  });
  s.Get("/announced", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(size_t{100} << 20, "application/octet-stream",
                             [](size_t, size_t, httplib::DataSink& sink) {
                               static const std::string chunk(65536, 'x');
                               return sink.write(chunk.data(), chunk.size());
                             });
  });
  server.Stop();
  ASSERT_GT(server.Start(), 0);

  struct Case {
    const char* path;
    size_t body;        // the decoded size, 0 when the request must fail
    const char* error;  // part of its error text
  };
  // /bomb is about 200 KiB on the wire and passes the 32 MiB bound only once unpacked, so the
  // bound has to count decoded bytes; /announced states 100 MiB up front. The other two fit and
  // must arrive whole.
  const Case cases[] = {
      {"/bomb", 0, "larger than"},
      {"/announced", 0, "larger than"},
      {"/packed", size_t{5} << 20, ""},
      {"/plain", size_t{6} << 20, ""},
  };
  HttpOptions options;
  options.totalTimeoutSeconds = 30;
  options.maxBodyBytes = size_t{32} << 20;
  // With at most 256 KiB a frame, a 5 MiB body needs at least 20 frames and a 6 MiB one 24, which
  // the last check relies on.
  options.maxBytesPerFrame = 256 << 10;
  Client().SetOptions(options);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = Client().Get(server.Url(c.path));
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!r->IsDone() && std::chrono::steady_clock::now() < until) {
      rt->Step();
      ++frames;
    }
    ASSERT_TRUE(r->IsDone());
    EXPECT_LE(Client().Budget().MostTakenInAFrame(), options.maxBytesPerFrame);
    if (c.body == 0) {
      EXPECT_FALSE(r->Succeeded());
      EXPECT_NE(r->Error().find(c.error), std::string::npos) << r->Error();
    } else {
      ASSERT_TRUE(r->Succeeded()) << r->Error();
      EXPECT_EQ(r->Bytes().size(), c.body);
      EXPECT_GE(frames, static_cast<int>(c.body / options.maxBytesPerFrame));
    }
  }
}

}  // namespace
}  // namespace engine

// The HTTP client's bounds, each on the bound and one step on either side: the
// status at which an answer becomes an error, and the largest body it accepts.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/register.h"
#include "platform/core/runtime.h"
#include "platform/net/http_client.h"
#include "support/local_http_server.h"

namespace engine {
namespace {

// Runs a client against a local server whose routes build the status or the body size from the
// address, so each case is a number in a path.
class HttpBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions o;
    o.clock = std::make_shared<ManualClock>(0.1);
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    RegisterAudioComponents(rt->Types());
    RegisterAudioResources(*rt);
    // "/status/N" answers status N with a short body; "/size/N" answers N bytes.
    server.Server().Get(R"(/status/(\d+))",
                        [](const httplib::Request& req, httplib::Response& res) {
                          res.status = std::stoi(req.matches[1]);
                          // The body is sent with errors too, so an empty Text() shows that the
                          // client withheld it.
                          res.set_content("body", "text/plain");
                        });
    server.Server().Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 's'), "text/plain");
    });
    // A fatal failure here makes gtest skip the test body, so no test runs without a server.
    ASSERT_GT(server.Start(), 0);
  }

  std::shared_ptr<WebRequest> Fetch(const std::string& path) {
    auto r = rt->Service<HttpClient>().Get(server.Url(path));
    // The deadline is wall time because the transfer runs against a real server, while the
    // runtime's own clock is manual. After five seconds the failed expectation reports the path,
    // and the unfinished request is still returned.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!r->IsDone() && std::chrono::steady_clock::now() < until) {
      rt->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(r->IsDone()) << path;
    return r;
  }

  // Members are destroyed in reverse order, so the runtime and its client go before the server
  // they talk to.
  testing_support::LocalHttpServer server;
  std::unique_ptr<Runtime> rt;
};

TEST_F(HttpBounds, AnAnswerIsAnErrorFromStatus400On) {
  const struct {
    int status;
    bool error;
  } cases[] = {{200, false}, {299, false}, {399, false}, {400, true},
               {401, true},  {499, true},  {500, true},  {599, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto r = Fetch("/status/" + std::to_string(c.status));
    EXPECT_EQ(r->Status(), c.status);
    EXPECT_EQ(r->Succeeded(), !c.error);
    EXPECT_EQ(r->Error().empty(), !c.error) << r->Error();
    EXPECT_EQ(r->Text(), c.error ? "" : "body");
  }
}

TEST_F(HttpBounds, ABodyOfExactlyTheBoundIsAcceptedAndOneByteMoreIsRefused) {
  HttpOptions o;
  o.maxBodyBytes = 64;
  // Set before the first fetch: 63 and 64 bytes must arrive whole, 65 must fail and hand out none,
  // not the first 64.
  rt->Service<HttpClient>().SetOptions(o);
  for (const size_t size : {size_t{63}, size_t{64}, size_t{65}}) {
    SCOPED_TRACE(size);
    auto r = Fetch("/size/" + std::to_string(size));
    const bool fits = size <= 64;
    EXPECT_EQ(r->Succeeded(), fits) << r->Error();
    EXPECT_EQ(r->Bytes().size(), fits ? size : 0);
  }
}

}  // namespace
}  // namespace engine

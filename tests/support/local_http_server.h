// A real HTTP server on 127.0.0.1 for the tests of the web code: cpp-httplib on a
// port the system picks, listening in its own thread from Start() until Stop() (or
// the destructor). Handlers are set on Server() before Start(). Every wait is
// bounded: a server that does not come up within two seconds is not started.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    server_.set_keep_alive_max_count(100);
    server_.set_read_timeout(2, 0);
    server_.set_write_timeout(2, 0);
    server_.set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests_; });
  }
  ~LocalHttpServer() { Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& Server() { return server_; }

  // Listens on the given port, or one the system picks (0); answers the port, or -1
  // when it cannot bind or does not come up.
  int Start(int port = 0) {
    port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                      : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) return port_ = -1;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!server_.is_running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_.is_running()) {
      Stop();
      port_ = -1;
    }
    return port_;
  }

  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Requests answered so far (counted when their answer is logged).
  int Requests() const { return requests_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::atomic<int> requests_{0};
};

}  // namespace testing_support

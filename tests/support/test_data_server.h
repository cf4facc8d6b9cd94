// A real HTTP server on 127.0.0.1 for the web tests (cpp-httplib): it serves files
// from memory or from a folder, each path with an optional fault, and counts the
// requests of every path. It listens on a free port in its own thread from Start()
// to Stop() (or its destruction); a slow answer sleeps in short steps, so Stop()
// never waits longer than one of them.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "local_http_server.h"

namespace test_server {

enum class Fault {
  None,
  NotFound,      // 404
  ServerError,   // 500
  Slow,          // answers after `slowSeconds`
  EmptyBody,     // 200 with nothing in it
  Truncated,     // announces the whole length, sends a part, closes
  RedirectLoop,  // 302 to itself
};

// The fault named on a command line or in a test table: "none", "404", "500",
// "slow", "empty", "truncated", "redirect".
inline std::optional<Fault> FaultNamed(const std::string& name) {
  static const std::map<std::string, Fault> names = {{"none", Fault::None},
                                                     {"404", Fault::NotFound},
                                                     {"500", Fault::ServerError},
                                                     {"slow", Fault::Slow},
                                                     {"empty", Fault::EmptyBody},
                                                     {"truncated", Fault::Truncated},
                                                     {"redirect", Fault::RedirectLoop}};
  auto it = names.find(name);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

class DataServer {
 public:
  DataServer() = default;
  ~DataServer() { Stop(); }
  DataServer(const DataServer&) = delete;
  DataServer& operator=(const DataServer&) = delete;

  // Files below `folder` are served for paths that have no file in memory.
  void ServeFolder(std::filesystem::path folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
  }
  void Put(const std::string& path, std::string body, std::string type = "text/plain") {
    std::lock_guard lock(mutex_);
    files_[path] = {std::move(body), std::move(type)};
  }
  void Remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    files_.erase(path);
  }
  // A fault for one path, or for every path when `path` is "*".
  void SetFault(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[path] = fault;
  }
  void ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
  }
  void SetSlowSeconds(double seconds) { slowSeconds_ = seconds; }

  int Requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it != counts_.end() ? it->second : 0;
  }
  int TotalRequests() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [path, n] : counts_) total += n;
    return total;
  }
  void ResetCounts() {
    std::lock_guard lock(mutex_);
    counts_.clear();
  }

  // Listens on a free port of 127.0.0.1 (or on `port` when it is not 0); false when
  // it cannot bind. Each start is a fresh server, so a stopped one starts again.
  bool Start(int port = 0) {
    Stop();
    listener_ = std::make_unique<testing_support::LocalHttpServer>();
    stopping_ = false;
    httplib::Server& server = listener_->Server();
    // One request a connection, so that stopping never waits for an idle client.
    server.set_keep_alive_max_count(1);
    server.set_read_timeout(1, 0);
    server.set_write_timeout(1, 0);
    server.Get(".*",
               [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    port_ = listener_->Start(port);
    if (port_ <= 0) listener_.reset();
    return listener_ != nullptr;
  }
  void Stop() {
    stopping_ = true;
    listener_.reset();
  }
  bool Running() const { return listener_ != nullptr; }
  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  struct File {
    std::string body;
    std::string type;
  };

  void Answer(const httplib::Request& req, httplib::Response& res) {
    // A page on another origin (the browser build) may read every answer.
    res.set_header("Access-Control-Allow-Origin", "*");
    Fault fault = Fault::None;
    std::optional<File> file;
    {
      std::lock_guard lock(mutex_);
      ++counts_[req.path];
      if (auto it = faults_.find(req.path); it != faults_.end())
        fault = it->second;
      else if (auto all = faults_.find("*"); all != faults_.end())
        fault = all->second;
      if (auto it = files_.find(req.path); it != files_.end())
        file = it->second;
      else
        file = FromFolder(req.path);
    }
    switch (fault) {
      case Fault::NotFound:
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      case Fault::ServerError:
        res.status = 500;
        res.set_content("failure", "text/plain");
        return;
      case Fault::EmptyBody:
        res.status = 200;
        return;
      case Fault::RedirectLoop:
        res.set_redirect(req.path);
        return;
      case Fault::Slow: {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(slowSeconds_.load());
        while (!stopping_ && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        break;
      }
      default:
        break;
    }
    if (!file) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    if (fault == Fault::Truncated) {
      auto body = std::make_shared<std::string>(file->body);
      res.set_content_provider(body->size() + 1000, file->type,
                               [body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write(body->data(), body->size() / 2);
                                 return false;
                               });
      return;
    }
    res.set_content(file->body, file->type);
  }

  std::optional<File> FromFolder(const std::string& path) const {
    if (folder_.empty() || path.size() < 2 || path.find("..") != std::string::npos)
      return std::nullopt;
    const std::filesystem::path file = folder_ / path.substr(path.find_first_not_of('/'));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return File{bytes.str(), "application/octet-stream"};
  }

  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
  std::map<std::string, Fault> faults_;
  std::map<std::string, int> counts_;
  std::filesystem::path folder_;
  std::atomic<double> slowSeconds_{3};
  std::atomic<bool> stopping_{false};
  std::unique_ptr<testing_support::LocalHttpServer> listener_;
  int port_ = -1;
};

}  // namespace test_server

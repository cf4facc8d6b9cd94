/*
 * Sends each log line to standard error and to the registered sinks, all from one process-wide
 * state guarded by a mutex. Write decides under that lock whether to print and copies the sinks,
 * then prints and calls them after releasing it. A LogCapture is such a sink, storing lines under
 * its own mutex; while a silencing one lives, its count in the shared state stops the printing.
 */
#include "platform/core/log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <string>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  LogLevel printLevel = LogLevel::Info;
  // A count rather than a flag, so captures may overlap: printing resumes when the last silencing
  // one is gone.
  int silencers = 0;
};

LogState& State() {
  // Built on first use, so logging also works from another file's static initialisers.
  static LogState state;
  return state;
}

std::atomic<bool> printing{true};

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view line) {
  auto& s = State();
  std::vector<Sink> sinks;
  bool print;
  {
    std::lock_guard lock(s.mutex);
    sinks.reserve(s.sinks.size());
    // Copied so the sinks run unlocked: one that logs, or adds or removes a sink, would otherwise
    // deadlock on this mutex.
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    print = printing && s.silencers == 0 && level >= s.printLevel;
  }
  if (print) {
    // Written by length: a NUL inside a line (a name from a download) does not end it there.
    std::string out = std::string("[") + LogLevelName(level) + "] ";
    out.reserve(out.size() + line.size() + 1);
    for (const char c : line) out += c == '\0' ? ' ' : c;
    out += '\n';
    // One call for the whole line: stdio locks the stream per call, so lines from several threads
    // do not mix.
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
  for (auto& sink : sinks) sink(level, line);
}

void Log::SetPrintLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().printLevel = level;
}

void Log::SetPrinting(bool on) {
  printing = on;
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

LogCapture::LogCapture(bool silence) : silenced_(silence) {
  sinkId_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  });
  if (silenced_) {
    std::lock_guard lock(State().mutex);
    ++State().silencers;
  }
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sinkId_);
  if (silenced_) {
    std::lock_guard lock(State().mutex);
    --State().silencers;
  }
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& l : lines_)
    if (l.level >= level) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view fragment, LogLevel level) const {
  std::lock_guard lock(mutex_);
  for (auto& l : lines_)
    if (l.level >= level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

// Counts the exact level, unlike Texts and Contains: after one warning and one error,
// Count(Warning) is 1 but Texts(Warning) has two entries.
size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& l : lines_)
    if (l.level == level) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine

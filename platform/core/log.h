// The engine's debug log: one process-wide sink with levels, UTF-8 text, and
// capture hooks so tests can read what was logged.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  // Lines below this level are not printed (captures still see every line).
  static void SetPrintLevel(LogLevel level);
  // Printing to standard error can be switched off, e.g. by tests that provoke errors.
  static void SetPrinting(bool on);

  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

// Records every line logged while it lives; by default also keeps them off the terminal.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  explicit LogCapture(bool silence = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  std::vector<std::string> Texts(LogLevel level) const;
  // True when some line of at least `level` contains `fragment`.
  bool Contains(std::string_view fragment, LogLevel level = LogLevel::Info) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int sinkId_ = 0;
  bool silenced_ = false;
};

}  // namespace engine

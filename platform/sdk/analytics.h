// The analytics SDK of this build: a local stand-in that accepts what the game
// sends (initialise, tracking permission, progression events) and keeps it
// where people and tests can see it: one JSON line per event in the data
// folder's analytics.jsonl, an optional "progression STATUS NAME" line on
// standard output, and an in-memory list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Runtime;

enum class ProgressionStatus { Start, Complete, Fail };

enum class TrackingAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

const char* ProgressionStatusName(ProgressionStatus status);
const char* TrackingAuthorizationStatusName(TrackingAuthorizationStatus status);

// The four answers of the tracking-permission request.
class TrackingAuthorizationListener {
 public:
  virtual ~TrackingAuthorizationListener() = default;
  virtual void OnNotDetermined() = 0;
  virtual void OnRestricted() = 0;
  virtual void OnDenied() = 0;
  virtual void OnAuthorized() = 0;
};

struct ProgressionEvent {
  ProgressionStatus status = ProgressionStatus::Start;
  std::string name;
  uint64_t frame = 0;
  bool stored = false;  // the line reached analytics.jsonl
};

class Analytics {
 public:
  explicit Analytics(Runtime& runtime);

  void Initialize() { initialized_ = true; }
  bool IsInitialized() const { return initialized_; }

  // There is no permission prompt here: the listener hears the answer at once
  // (Authorized unless a test chose another).
  void RequestTrackingAuthorization(TrackingAuthorizationListener& listener);
  void SetTrackingAnswer(TrackingAuthorizationStatus answer) { trackingAnswer_ = answer; }

  // Appends {"status":…,"name":…,"frame":…} to analytics.jsonl, prints the line
  // when printing is on, and records the event. Answers whether the line was
  // stored; a failed write is logged once per run of failures.
  bool SendProgression(ProgressionStatus status, std::string name);

  const std::vector<ProgressionEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }

  // The headless runner prints every event on standard output.
  void SetPrintEvents(bool on) { print_ = on; }
  bool PrintEvents() const { return print_; }

  // Folders::DataDir() / "analytics.jsonl", read when each event is written.
  static std::filesystem::path LogFile();

 private:
  bool Append(const std::string& line);

  Runtime& runtime_;
  std::vector<ProgressionEvent> events_;
  TrackingAuthorizationStatus trackingAnswer_ = TrackingAuthorizationStatus::Authorized;
  bool initialized_ = false;
  bool print_ = false;
  bool failureLogged_ = false;
};

}  // namespace engine

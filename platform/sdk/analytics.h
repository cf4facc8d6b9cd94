// The analytics SDK of this build: a local stand-in that accepts what the game
// sends (initialise, tracking permission, progression events) and keeps it
// where people and tests can see it: one JSON line per event in the data
// folder's analytics.jsonl (the whole history), an optional "progression
// STATUS NAME" line on standard output, and in memory the most recent events
// and a count of each status.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Runtime;

// Bystander: a shot struck someone who was not a target (the stage's Fail is sent as well);
// kept apart so a stage lost that way can be told from one lost on bullets.
enum class ProgressionStatus { Start, Complete, Fail, Bystander };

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
  // (Authorized unless a test chose another), or, while answers are held (as a
  // person who has not yet decided), when AnswerHeldRequest() gives it. A held
  // listener must outlive the answer.
  void RequestTrackingAuthorization(TrackingAuthorizationListener& listener);
  void SetTrackingAnswer(TrackingAuthorizationStatus answer) { trackingAnswer_ = answer; }
  void HoldTrackingAnswers(bool hold) { holdAnswers_ = hold; }
  // Gives the held request its answer; false when none is waiting.
  bool AnswerHeldRequest();

  // Appends {"status":…,"name":…,"frame":…} to analytics.jsonl, prints the line
  // when printing is on, and records the event. Answers whether the line was
  // stored; a failed write is logged once per run of failures.
  bool SendProgression(ProgressionStatus status, std::string name);

  // The most recent events, oldest first; older ones are only in the file, so a
  // long run holds no more than this many.
  static constexpr size_t kRecentEvents = 256;
  const std::vector<ProgressionEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }

  // Since this world began; ClearEvents() leaves these as they are.
  uint64_t SentCount(ProgressionStatus status) const { return sent_[Index(status)]; }
  // The number (1 for the first event of any status) of the last event of
  // `status`; 0 before there is one.
  uint64_t LastSent(ProgressionStatus status) const { return last_[Index(status)]; }

  // The headless runner prints every event on standard output.
  void SetPrintEvents(bool on) { print_ = on; }
  bool PrintEvents() const { return print_; }

  // Folders::DataDir() / "analytics.jsonl", read when each event is written.
  static std::filesystem::path LogFile();

 private:
  static size_t Index(ProgressionStatus status) { return static_cast<size_t>(status); }
  bool Append(const std::string& line);

  Runtime& runtime_;
  std::vector<ProgressionEvent> events_;
  uint64_t sent_[4] = {};
  uint64_t last_[4] = {};
  uint64_t total_ = 0;
  TrackingAuthorizationStatus trackingAnswer_ = TrackingAuthorizationStatus::Authorized;
  bool holdAnswers_ = false;
  TrackingAuthorizationListener* held_ = nullptr;
  bool initialized_ = false;
  bool print_ = false;
  bool failureLogged_ = false;
};

}  // namespace engine

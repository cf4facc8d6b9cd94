/*
 * Records progression events in a JSON-lines file, in a bounded list in memory and, if asked, on
 * standard output, and answers tracking-permission requests with a configured status.
 * SendProgression hands one JSON line to Append and keeps the outcome in the event, so the counts
 * and the recent list grow even when the write fails. RequestTrackingAuthorization and
 * AnswerHeldRequest share held_ and holdAnswers_, which decide whether a listener hears back at
 * once or later.
 */
#include "platform/sdk/analytics.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace engine {

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
    case ProgressionStatus::Bystander:
      return "Bystander";
  }
  return "Start";
}

const char* TrackingAuthorizationStatusName(TrackingAuthorizationStatus status) {
  switch (status) {
    case TrackingAuthorizationStatus::NotDetermined:
      return "NotDetermined";
    case TrackingAuthorizationStatus::Restricted:
      return "Restricted";
    case TrackingAuthorizationStatus::Denied:
      return "Denied";
    case TrackingAuthorizationStatus::Authorized:
      return "Authorized";
  }
  return "NotDetermined";
}

Analytics::Analytics(Runtime& runtime) : runtime_(runtime) {}

std::filesystem::path Analytics::LogFile() {
  return Folders::DataDir() / "analytics.jsonl";
}

void Analytics::RequestTrackingAuthorization(TrackingAuthorizationListener& listener) {
  if (holdAnswers_) {
    // A single slot holds the pointer, so a later held request takes the place of an earlier one.
    held_ = &listener;
    return;
  }
  try {
    switch (trackingAnswer_) {
      case TrackingAuthorizationStatus::NotDetermined:
        listener.OnNotDetermined();
        break;
      case TrackingAuthorizationStatus::Restricted:
        listener.OnRestricted();
        break;
      case TrackingAuthorizationStatus::Denied:
        listener.OnDenied();
        break;
      case TrackingAuthorizationStatus::Authorized:
        listener.OnAuthorized();
        break;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("analytics: the tracking listener failed: ") + e.what());
  } catch (...) {
    Log::Error("analytics: the tracking listener failed");
  }
}

bool Analytics::AnswerHeldRequest() {
  TrackingAuthorizationListener* listener = held_;
  if (listener == nullptr) return false;
  // Emptied first, and holding is switched off during the call, so the request is dispatched
  // instead of being held again. Exceptions from the listener are caught there, so the earlier
  // hold setting is put back.
  held_ = nullptr;
  const bool hold = holdAnswers_;
  holdAnswers_ = false;
  RequestTrackingAuthorization(*listener);
  holdAnswers_ = hold;
  return true;
}

bool Analytics::Append(const std::string& line) {
  std::filesystem::path file = LogFile();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (out) {
    out << line << '\n';
    // Flushing now makes a write error show in the stream state tested next; a failed open ends in
    // that same test.
    out.flush();
  }
  if (out) {
    failureLogged_ = false;
    return true;
  }
  if (!failureLogged_) {
    Log::Error("analytics: cannot append to " + file.string() + "; events are kept in memory only");
    failureLogged_ = true;
  }
  return false;
}

bool Analytics::SendProgression(ProgressionStatus status, std::string name) {
  ProgressionEvent event{status, std::move(name), runtime_.GetTime().frameCount, false};
  nlohmann::ordered_json json = {
      {"status", ProgressionStatusName(status)}, {"name", event.name}, {"frame", event.frame}};
  // Invalid UTF-8 in a name is replaced rather than refused: the event still counts.
  event.stored =
      Append(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  if (print_) {
    // Control characters, line breaks among them, become spaces in this copy, so one event prints
    // as one line.
    std::string shown = event.name;
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    std::printf("progression %s %s\n", ProgressionStatusName(status), shown.c_str());
    std::fflush(stdout);
  }
  ++sent_[Index(status)];
  // One sequence runs across all statuses: after Start, Fail, Start, last_ holds 3 for Start and 2
  // for Fail, while sent_ holds 2 and 1.
  last_[Index(status)] = ++total_;
  const bool stored = event.stored;
  if (events_.size() >= kRecentEvents) events_.erase(events_.begin());
  events_.push_back(std::move(event));
  return stored;
}

}  // namespace engine

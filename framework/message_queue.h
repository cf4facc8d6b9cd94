// The deferred message queue of the game code: callbacks of the shape
// func(wParam, lParam) queued with a delay (game or real seconds) and a number
// of passes to skip, run from the head of the queue in the late phase. The
// service CMessageQueue lives on the application root; MessageQueue is the
// static facade game code calls.
#pragma once

#include <memory>
#include <vector>

#include "framework/framework_behaviour.h"
#include "framework/tag_callback.h"
#include "platform/core/callback.h"
#include "platform/core/value.h"

namespace sniper {

// One queued entry. Whoever queued it may still change its fields until it has run.
struct tagMessageQueue {
  engine::Value wParam;
  engine::Value lParam;
  float delay = 0;                 // seconds still to wait; may end below zero
  engine::Callback CallBack;       // empty: the entry runs as a no-op
  int skip = 0;                    // passes still to skip
  bool unscaledDeltaTime = false;  // true: `delay` counts real time
};

using MessageEntry = std::shared_ptr<tagMessageQueue>;

class CMessageQueue : public FrameworkBehaviour {
 public:
  MessageEntry ON(engine::Value wParam, engine::Value lParam, float delay = 0,
                  engine::Callback func = {}, int skip = 0);
  MessageEntry ON(engine::Callback func, engine::Value wParam, engine::Value lParam,
                  float delay = 0, int skip = 0);
  void ON(engine::Callback func, float delay = 0, int skip = 0);
  // Queues the record's current callback and arguments; no record: nothing.
  void ON(const tagCallback* callback, float delay = 0);

  // An empty `func` queues nothing.
  MessageEntry ONAndSkip(engine::Callback func, engine::Value wParam = {},
                         engine::Value lParam = {}, float delay = 0, int nSkip = 1);
  void ONAndSkip(engine::Callback func, float delay);

  // Matching: the same callback, and each argument empty (a wildcard) or the
  // very same reference as the entry's.
  void Cancel(engine::Callback func, engine::Value wParam = {}, engine::Value lParam = {});
  bool Is(engine::Callback func, engine::Value wParam = {}, engine::Value lParam = {}) const;
  // Some entry holds exactly these references (an empty one matches only an empty field).
  bool Is(const engine::Value& wParam, const engine::Value& lParam) const;
  void Clear();

  // The late-phase pass: run ready entries from the head, then count down.
  void OnLateUpdate() override;

  std::vector<MessageEntry> Messages;

 private:
  bool Matches(const tagMessageQueue& m, const engine::Callback& func, const engine::Value& w,
               const engine::Value& l) const;
  void Sort();
  void SortDelay();
  void SortSkip();
  // False when a callback failed, which ends the pass for this frame.
  bool RunReady();
  bool CountDownDelays();
  bool CountDownSkips();
};

// Every operation needs a live application root with a queue and a non-empty
// callback; otherwise it queues nothing and answers empty (or false).
class MessageQueue {
 public:
  static MessageEntry ON(engine::Callback func, engine::Value wParam = {},
                         engine::Value lParam = {}, float delay = 0, int skip = 0);
  static MessageEntry ON(engine::Callback func, float delay, int skip = 0);
  // The record's callback and arguments are copied; later changes to it do not reach the entry.
  static MessageEntry ON(const tagCallback* callback, float delay, int skip = 0);

  // As ON, with `delay` counted in real time.
  static MessageEntry Unscale(engine::Callback func, engine::Value wParam = {},
                              engine::Value lParam = {}, float delay = 0, int skip = 0);
  static MessageEntry Unscale(engine::Callback func, float delay, int skip = 0);
  static MessageEntry Unscale(const tagCallback* callback, float delay, int skip = 0);

  static MessageEntry UnscaleAndSkip(engine::Callback func, engine::Value wParam = {},
                                     engine::Value lParam = {}, float delay = 0, int skip = 1);
  static MessageEntry UnscaleAndSkip(engine::Callback func, float delay, int skip = 1);

  static MessageEntry Skip(engine::Callback func, engine::Value wParam = {},
                           engine::Value lParam = {}, float delay = 0, int nSkip = 1);
  static MessageEntry Skip(engine::Callback func, int nSkip);
  // No skip at all, unlike the other Skip forms: the record runs in the next pass.
  static MessageEntry Skip(const tagCallback* callback);

  static void Cancel(engine::Callback func, engine::Value wParam = {}, engine::Value lParam = {});
  static bool Is(engine::Callback func, engine::Value wParam = {}, engine::Value lParam = {});
  static void Clear();

 private:
  static CMessageQueue* Queue();
};

}  // namespace sniper

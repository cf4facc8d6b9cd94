/*
 * Keeps deferred callbacks in one vector and runs them in the late phase. A pass takes ready
 * entries from the head until it meets one that must still wait, then counts down the remaining
 * delays and skips, and sorts again if the order may have changed; the order of Messages therefore
 * decides what runs and when. The static facade looks up the queue on the application root for
 * each call and forwards to it. Entries are shared, so a handle returned by ON reaches the same
 * entry the queue will run.
 */
#include "framework/message_queue.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "framework/application_behaviour.h"
#include "framework/library.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace sniper {

MessageEntry CMessageQueue::ON(engine::Value wParam, engine::Value lParam, float delay,
                               engine::Callback func, int skip) {
  auto m = std::make_shared<tagMessageQueue>();
  m->wParam = std::move(wParam);
  m->lParam = std::move(lParam);
  m->delay = delay;
  m->CallBack = std::move(func);
  m->skip = skip;
  Messages.push_back(m);
  if (delay > 0 || skip >= 1) Sort();
  return m;
}

MessageEntry CMessageQueue::ON(engine::Callback func, engine::Value wParam, engine::Value lParam,
                               float delay, int skip) {
  return ON(std::move(wParam), std::move(lParam), delay, std::move(func), skip);
}

void CMessageQueue::ON(engine::Callback func, float delay, int skip) {
  ON(engine::Value(), engine::Value(), delay, std::move(func), skip);
}

void CMessageQueue::ON(const tagCallback* callback, float delay) {
  if (callback == nullptr) return;
  ON(callback->wParam, callback->lParam, delay, callback->func, 0);
}

MessageEntry CMessageQueue::ONAndSkip(engine::Callback func, engine::Value wParam,
                                      engine::Value lParam, float delay, int nSkip) {
  if (!func) return nullptr;
  return ON(std::move(wParam), std::move(lParam), delay, std::move(func), nSkip);
}

void CMessageQueue::ONAndSkip(engine::Callback func, float delay) {
  if (!func) return;
  ON(engine::Value(), engine::Value(), delay, std::move(func), 1);
}

bool CMessageQueue::Matches(const tagMessageQueue& m, const engine::Callback& func,
                            const engine::Value& w, const engine::Value& l) const {
  return m.CallBack == func && (w.IsEmpty() || w.SameAs(m.wParam)) &&
         (l.IsEmpty() || l.SameAs(m.lParam));
}

void CMessageQueue::Cancel(engine::Callback func, engine::Value wParam, engine::Value lParam) {
  if (!func) return;
  // Removes every matching entry, not just the first. A callback that is running cannot cancel its
  // own entry, since RunReady has already taken it out of Messages.
  std::erase_if(Messages, [&](const MessageEntry& m) { return Matches(*m, func, wParam, lParam); });
}

bool CMessageQueue::Is(engine::Callback func, engine::Value wParam, engine::Value lParam) const {
  if (!func) return false;
  for (auto& m : Messages)
    if (Matches(*m, func, wParam, lParam)) return true;
  return false;
}

bool CMessageQueue::Is(const engine::Value& wParam, const engine::Value& lParam) const {
  for (auto& m : Messages)
    if (m->wParam.SameAs(wParam) && m->lParam.SameAs(lParam)) return true;
  return false;
}

void CMessageQueue::Clear() {
  engine::Log::Info("Clear");
  Messages.clear();
}

// The exchange sort is not stable, and the order it leaves decides which of
// several ready entries runs first, so both passes keep exactly this shape.
void CMessageQueue::SortDelay() {
  // The loops test i + 1 < n because n - 1 would wrap around for an empty queue.
  const size_t n = Messages.size();
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (Messages[i]->delay > Messages[j]->delay) std::swap(Messages[i], Messages[j]);
}

void CMessageQueue::SortSkip() {
  const size_t n = Messages.size();
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (Messages[i]->skip > Messages[j]->skip) std::swap(Messages[i], Messages[j]);
}

// The skip pass comes last, so skip is the leading key and delay only roughly orders entries of
// equal skip. With delay/skip of A 1/1, B 2/1 and C 3/0, the delay pass leaves A, B, C; the skip
// pass then swaps A with C and gives C, B, A.
void CMessageQueue::Sort() {
  SortDelay();
  SortSkip();
}

bool CMessageQueue::RunReady() {
  // Callbacks may queue, cancel or clear, so the head is read afresh each time.
  while (!Messages.empty()) {
    // A copy of the shared pointer keeps the entry alive after the erase and throughout its
    // callback.
    MessageEntry head = Messages.front();
    // A NaN delay fails the > 0 test, so without its own check such an entry would run at once.
    if (head->delay > 0 || head->skip > 0 || std::isnan(head->delay)) break;
    // Erased before the call, so a callback that throws is not run again and one that changes
    // Messages cannot shift this entry under the loop.
    Messages.erase(Messages.begin());
    if (!head->CallBack) continue;
    try {
      head->CallBack(head->wParam, head->lParam);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("CMessageQueue: a callback failed, the pass ends: ") +
                         e.what());
      return false;
    } catch (...) {
      engine::Log::Error("CMessageQueue: a callback failed, the pass ends");
      return false;
    }
  }
  return true;
}

bool CMessageQueue::CountDownDelays() {
  const engine::Time& time = GetRuntime().GetTime();
  bool resort = false;
  for (auto& m : Messages) {
    // Delays at or below zero stay as they are, and the negated test passes over NaN too.
    if (!(m->delay > 0)) continue;
    // Delays on the same clock shrink by equal steps and keep their order. At a time scale of 0.5,
    // a real delay of 1.0 passes a game delay of 0.9: after 0.4 real seconds they stand at 0.6 and
    // 0.7.
    if (m->unscaledDeltaTime) {
      m->delay -= LibraryBase::GetUnscaleDeltaTime(false);
      // Under a time scale other than 1 real and game delays drift apart.
      if (time.timeScale != 1.0f) resort = true;
    } else {
      m->delay -= time.deltaTime;
    }
  }
  return resort;
}

bool CMessageQueue::CountDownSkips() {
  bool resort = false;
  for (auto& m : Messages) {
    if (m->skip >= 1) {
      m->skip -= 1;
      // Positive skips fall together and keep their order among themselves; one that reaches 0
      // joins the entries already there and has to be sorted in with them.
      if (m->skip == 0) resort = true;
    }
  }
  return resort;
}

void CMessageQueue::OnLateUpdate() {
  // After a failed callback nothing is counted down, so the remaining entries wait one frame
  // longer. Counting comes after running: an entry with delay 0 and skip 1 is held back in this
  // pass, drops to 0, and can run in the next.
  if (!RunReady()) return;
  const bool delaysMoved = CountDownDelays();
  // Both countdowns run before their results are combined; calling this one inside the || would
  // leave skips uncounted whenever the delays had moved.
  const bool skipsRanOut = CountDownSkips();
  if (delaysMoved || skipsRanOut) Sort();
}

// ---------------------------------------------------------------------------
// MessageQueue facade

CMessageQueue* MessageQueue::Queue() {
  if (!ApplicationBehaviourBase::IsStartup()) return nullptr;
  return ApplicationBehaviourBase::This->MessageQueue.Get();
}

MessageEntry MessageQueue::ON(engine::Callback func, engine::Value wParam, engine::Value lParam,
                              float delay, int skip) {
  CMessageQueue* q = Queue();
  if (q == nullptr || !func) return nullptr;
  return q->ON(std::move(func), std::move(wParam), std::move(lParam), delay, skip);
}

MessageEntry MessageQueue::ON(engine::Callback func, float delay, int skip) {
  return ON(std::move(func), engine::Value(), engine::Value(), delay, skip);
}

MessageEntry MessageQueue::ON(const tagCallback* callback, float delay, int skip) {
  if (callback == nullptr) return nullptr;
  return ON(callback->func, callback->wParam, callback->lParam, delay, skip);
}

MessageEntry MessageQueue::Unscale(engine::Callback func, engine::Value wParam,
                                   engine::Value lParam, float delay, int skip) {
  MessageEntry m = ON(std::move(func), std::move(wParam), std::move(lParam), delay, skip);
  // The flag can be set after queueing because sorting does not look at it and only the countdown
  // reads it. The handle is null when ON queued nothing.
  if (m) m->unscaledDeltaTime = true;
  return m;
}

MessageEntry MessageQueue::Unscale(engine::Callback func, float delay, int skip) {
  return Unscale(std::move(func), engine::Value(), engine::Value(), delay, skip);
}

MessageEntry MessageQueue::Unscale(const tagCallback* callback, float delay, int skip) {
  if (callback == nullptr) return nullptr;
  return Unscale(callback->func, callback->wParam, callback->lParam, delay, skip);
}

MessageEntry MessageQueue::UnscaleAndSkip(engine::Callback func, engine::Value wParam,
                                          engine::Value lParam, float delay, int skip) {
  // Works exactly as Unscale; the difference is the default skip of 1 in the declaration.
  return Unscale(std::move(func), std::move(wParam), std::move(lParam), delay, skip);
}

MessageEntry MessageQueue::UnscaleAndSkip(engine::Callback func, float delay, int skip) {
  return Unscale(std::move(func), engine::Value(), engine::Value(), delay, skip);
}

MessageEntry MessageQueue::Skip(engine::Callback func, engine::Value wParam, engine::Value lParam,
                                float delay, int nSkip) {
  return ON(std::move(func), std::move(wParam), std::move(lParam), delay, nSkip);
}

MessageEntry MessageQueue::Skip(engine::Callback func, int nSkip) {
  return ON(std::move(func), engine::Value(), engine::Value(), 0, nSkip);
}

MessageEntry MessageQueue::Skip(const tagCallback* callback) {
  if (callback == nullptr) return nullptr;
  return ON(callback->func, callback->wParam, callback->lParam, 0, 0);
}

void MessageQueue::Cancel(engine::Callback func, engine::Value wParam, engine::Value lParam) {
  if (CMessageQueue* q = Queue(); q != nullptr && func)
    q->Cancel(std::move(func), std::move(wParam), std::move(lParam));
}

bool MessageQueue::Is(engine::Callback func, engine::Value wParam, engine::Value lParam) {
  CMessageQueue* q = Queue();
  return q != nullptr && func && q->Is(std::move(func), std::move(wParam), std::move(lParam));
}

void MessageQueue::Clear() {
  if (CMessageQueue* q = Queue()) q->Clear();
}

}  // namespace sniper

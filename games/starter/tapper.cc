/*
 * Counts taps towards a round and mirrors the count in the label. Every change ends in Show, and
 * OnEnable calls it too, so the label is right before the first tap.
 */
#include "games/starter/tapper.h"

#include <string>

#include "platform/core/log.h"

namespace starter {

void Tapper::Fields(engine::FieldVisitor& visit) {
  visit("button", button);
  visit("label", label);
  visit("tapsToWin", tapsToWin);
}

void Tapper::OnEnable() {
  Show();
}

void Tapper::Tap() {
  // With tapsToWin at 5, taps one to four just redraw; the fifth resets the count and shows "ROUND
  // 2: 0 / 5".
  if (++taps_ < tapsToWin) {
    Show();
    return;
  }
  taps_ = 0;
  ++roundsWon_;
  engine::Log::Info("starter: won round " + std::to_string(roundsWon_));
  Show();
}

void Tapper::Show() {
  if (engine::Text* text = label.Get())
    text->SetText("ROUND " + std::to_string(roundsWon_ + 1) + ": " + std::to_string(taps_) + " / " +
                  std::to_string(tapsToWin));
}

}  // namespace starter

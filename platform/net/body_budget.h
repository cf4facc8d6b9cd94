// BodyBudget: how many bytes of answers the web phase of one frame takes into memory,
// over all requests. Whoever fetches asks before it takes a piece of a body and, when
// the frame's budget is spent, holds the rest until a later frame; so a fast server, a
// huge body or a compressed one that unpacks to far more (a "gzip bomb") never costs one
// frame more than the budget's worth of copying and decoding. Shared by every fetcher
// (the desktop's curl client, a browser's fetch), which differ only in how they hold a
// transfer back.
#pragma once

#include <algorithm>
#include <cstddef>

namespace engine {

class BodyBudget {
 public:
  explicit BodyBudget(size_t bytesPerFrame) : perFrame_(bytesPerFrame) {}

  // At the start of each frame's web phase.
  void NewFrame() {
    most_ = std::max(most_, taken_);
    taken_ = 0;
  }
  // Takes `bytes` when this frame's budget still holds them and answers true; answers
  // false (the piece waits for a later frame) otherwise. A piece larger than the whole
  // budget is taken alone, as the first of a frame, so every body moves on.
  bool Take(size_t bytes) {
    if (taken_ > 0 && taken_ + bytes > perFrame_) return false;
    taken_ += bytes;
    return true;
  }

  size_t BytesPerFrame() const { return perFrame_; }
  void SetBytesPerFrame(size_t bytes) { perFrame_ = bytes; }
  size_t TakenThisFrame() const { return taken_; }
  // The most taken in any one frame so far.
  size_t MostTakenInAFrame() const { return std::max(most_, taken_); }

 private:
  size_t perFrame_;
  size_t taken_ = 0;
  size_t most_ = 0;
};

}  // namespace engine

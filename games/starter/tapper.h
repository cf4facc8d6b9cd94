// Tapper: the game's one round. Each tap of its button counts; `tapsToWin` taps win
// the round, and the next one starts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace starter {

class Tapper : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> label;
  int tapsToWin = 5;

  int Taps() const { return taps_; }
  int RoundsWon() const { return roundsWon_; }

  // The button's onClick (the content binds it).
  void Tap();

  void Fields(engine::FieldVisitor& visit) override;
  void OnEnable() override;

 private:
  void Show();

  int taps_ = 0;
  int roundsWon_ = 0;
};

}  // namespace starter

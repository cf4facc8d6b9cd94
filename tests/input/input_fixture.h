// Test helpers of the touch dispatch: a runtime with the framework and input
// types registered, a capture component, and touch handlers that note what
// they were offered and take it or not as told.
#pragma once

#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/register.h"
#include "input/proc_behaviour.h"
#include "input/register.h"
#include "input/touch_behaviour.h"
#include "input/touch_interface.h"
#include "input/user_interface.h"
#include "platform/input/input.h"
#include "support/probe.h"

namespace input_test {

inline std::vector<std::string>& Offers() {
  static std::vector<std::string> lines;
  return lines;
}

class Handler : public sniper::TouchBehaviour {
 public:
  std::string label = "H";
  bool takeDown = false, takeDrag = false, takeUp = false;
  // The movement of each drag: the new point minus the slot's previous one.
  std::vector<engine::Vec2> deltas;

  bool ONTOUCHDOWN(engine::Vec2, sniper::tagTouch*) override { return Note("down", takeDown); }
  bool ONDRAG(engine::Vec2 point, sniper::tagTouch* touch) override {
    deltas.push_back(point - touch->point);
    return Note("drag", takeDrag);
  }
  bool ONTOUCHUP(engine::Vec2, sniper::tagTouch*) override { return Note("up", takeUp); }

 private:
  bool Note(const char* what, bool take) {
    Offers().push_back(label + ":" + what);
    return take;
  }
};

class InputTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    clock->SetFrameLength(1.0 / 60.0);
    sniper::RegisterFrameworkComponents(rt->Types());
    sniper::RegisterInputComponents(rt->Types());
    sniper::UserInterface::active = true;
    sniper::Platform::SetKind(sniper::RuntimePlatform::WindowsPlayer);
    Offers().clear();
    proc = engine::Entity::Create("Proc")->AddComponent<sniper::ProcBehaviour>();
  }
  void TearDown() override {
    sniper::Platform::SetKind(sniper::RuntimePlatform::WindowsPlayer);
    sniper::UserInterface::active = true;
    RuntimeTest::TearDown();
  }

  Handler* MakeHandler(std::string label, bool takes = false) {
    auto* h = engine::Entity::Create(label)->AddComponent<Handler>();
    h->label = std::move(label);
    h->takeDown = h->takeDrag = h->takeUp = takes;
    return h;
  }
  engine::Input& In() { return rt->Service<engine::Input>(); }
  std::vector<std::string> TakeOffers() {
    auto out = Offers();
    Offers().clear();
    return out;
  }

  sniper::ProcBehaviour* proc = nullptr;
};

}  // namespace input_test

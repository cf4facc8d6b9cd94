// The order an event list calls its listeners in, with several of each kind:
// buttons and animations chain their work through these lists, so a listener
// that runs early, late or twice changes what the player sees.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/log.h"
#include "support/probe.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

struct Noter : Component {
  static inline std::vector<std::string>* out = nullptr;
  void First() { out->push_back(GetEntity().GetName() + ".First"); }
  void Second(const Value& v) { out->push_back(GetEntity().GetName() + ".Second " + v.Describe()); }
};

class EventOrder : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Noter::out = &calls;
    rt->Types().Register<Noter>("Noter");
    rt->Methods().Register<&Noter::First>("Noter.First");
    rt->Methods().Register<&Noter::Second>("Noter.Second");
  }
  void TearDown() override {
    Noter::out = nullptr;
    RuntimeTest::TearDown();
  }
  void Bind(Event<int>& ev, Noter* target, const char* method, Value argument = {}) {
    ev.Bindings().push_back({Ref<Object>(target), method, argument, rt->Methods().Find(method)});
  }
  std::function<void(int)> Note(std::string name) {
    return [this, name](int x) { calls.push_back(name + " " + std::to_string(x)); };
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
};

TEST_F(EventOrder, BoundListenersInTheirOrderThenCodeListenersInTheOrderAdded) {
  auto* a = Entity::Create("A")->AddComponent<Noter>();
  auto* b = Entity::Create("B")->AddComponent<Noter>();
  Event<int> ev;
  Bind(ev, b, "Noter.First");
  Bind(ev, a, "Noter.Second");
  Bind(ev, a, "Noter.First");
  Bind(ev, b, "Noter.Second", Value::Box(std::string("fixed")));
  ev.AddListener(Note("one"));
  const int two = ev.AddListener(Note("two"));
  ev.AddListener(Note("three"));
  ev.Invoke(7);
  EXPECT_THAT(Take(), ElementsAre("B.First", "A.Second 7", "A.First", "B.Second fixed", "one 7",
                                  "two 7", "three 7"));

  // Removing one keeps the others' order; a newcomer goes last.
  ev.RemoveListener(two);
  ev.AddListener(Note("four"));
  // A bound listener whose target is gone is skipped; those after it still run.
  rt->Destroy(&a->GetEntity());
  rt->Step();
  LogCapture log;
  ev.Invoke(1);
  EXPECT_THAT(Take(), ElementsAre("B.First", "B.Second fixed", "one 1", "three 1", "four 1"));
  EXPECT_TRUE(log.Contains("Noter.Second", LogLevel::Error));
}

TEST_F(EventOrder, ListenersChangedDuringAnInvokeTakeEffectFromTheNextOne) {
  Event<int> ev;
  int late = 0;
  ev.AddListener(Note("one"));
  ev.AddListener([&](int) {
    calls.push_back("adder");
    if (late == 0) late = ev.AddListener(Note("late"));
  });
  const int three = ev.AddListener(Note("three"));
  ev.AddListener([&](int) {
    calls.push_back("remover");
    ev.RemoveListener(three);
  });
  ev.AddListener(Note("five"));
  ev.Invoke(1);
  EXPECT_THAT(Take(), ElementsAre("one 1", "adder", "three 1", "remover", "five 1"));
  ev.Invoke(2);
  EXPECT_THAT(Take(), ElementsAre("one 2", "adder", "remover", "five 2", "late 2"));
}

}  // namespace
}  // namespace engine::test

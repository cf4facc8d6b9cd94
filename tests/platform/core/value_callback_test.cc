/*
 * Checks how boxed values, bound callbacks and event lists behave, also once the object behind
 * them is gone. Receiver logs each call it gets as text, so a test reads its got list to see which
 * method ran and with what argument. Callbacks are built straight from a method and an object,
 * while event bindings go through methods registered by name.
 */
#include <gmock/gmock.h>

#include "platform/core/callback.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "support/probe.h"

namespace engine::test {
namespace {

using Values = RuntimeTest;

struct Receiver : Component {
  std::vector<std::string> got;
  void funcA(const Value& w, const Value&) { got.push_back("A " + w.Describe()); }
  void funcB(const Value&, const Value&) { got.push_back("B"); }
  void Clicked() { got.push_back("clicked"); }
  void Took(const Value& v) { got.push_back("took " + v.Describe()); }
};

void FreeFunction(const Value&, const Value&) {}

TEST_F(Values, BoxesCompareByIdentityAndObjectsReadEmptyWhenDestroyed) {
  Value one = Value::Box(1), otherOne = Value::Box(1);
  EXPECT_FALSE(one.SameAs(otherOne));
  EXPECT_TRUE(one.SameAs(one));
  // Two empty values count as the same, although two boxes holding an equal number do not.
  EXPECT_TRUE(Value().SameAs(Value()));
  EXPECT_TRUE(one.Is<int>());
  EXPECT_FALSE(one.Is<float>());
  EXPECT_EQ(*Value::Box(0.5f).As<float>(), 0.5f);
  EXPECT_EQ(*Value::Box("text").As<std::string>(), "text");
  Entity* e = Entity::Create("E");
  auto* r = e->AddComponent<Receiver>();
  Value v = Value::Of(r);
  EXPECT_TRUE(v.Is<Component>());
  EXPECT_EQ(v.As<Receiver>(), r);
  EXPECT_FALSE(v.Is<Entity>());
  EXPECT_TRUE(v.SameAs(Value::Of(r)));
  rt->Destroy(e);
  rt->Step();
  // v outlives the component it names; it then fails the type test instead of handing out a stale
  // pointer.
  EXPECT_FALSE(v.Is<Receiver>());
  EXPECT_EQ(v.Describe(), "(destroyed object)");
}

TEST_F(Values, CallbacksCompareByFunctionAndObjectAndFailOnDeadTargets) {
  auto* r1 = Entity::Create("R1")->AddComponent<Receiver>();
  auto* r2 = Entity::Create("R2")->AddComponent<Receiver>();
  auto a1 = Callback::Of<&Receiver::funcA>(r1);
  EXPECT_TRUE(a1 == Callback::Of<&Receiver::funcA>(r1));
  EXPECT_FALSE(a1 == Callback::Of<&Receiver::funcB>(r1));
  EXPECT_FALSE(a1 == Callback::Of<&Receiver::funcA>(r2));
  EXPECT_TRUE(Callback::Of<&FreeFunction>() == Callback::Of<&FreeFunction>());
  a1(Value::Box(7), {});
  EXPECT_THAT(r1->got, ::testing::ElementsAre("A 7"));
  rt->Destroy(&r1->GetEntity());
  rt->Step();
  EXPECT_THROW(a1(), MissingObjectError);
}

TEST_F(Values, EventListsCallBoundMethodsThenCodeListenersAndSurviveFailures) {
  // Find below looks methods up by their names, so they are registered before the bindings are
  // built.
  rt->Types().Register<Receiver>("Receiver");
  rt->Methods().Register<&Receiver::Clicked>("Receiver.Clicked");
  rt->Methods().Register<&Receiver::Took>("Receiver.Took");
  auto* r = Entity::Create("R")->AddComponent<Receiver>();
  Event<int> ev;
  ev.Bindings().push_back(
      {Ref<Object>(r), "Receiver.Clicked", {}, rt->Methods().Find("Receiver.Clicked")});
  ev.Bindings().push_back(
      {Ref<Object>(r), "Receiver.Took", {}, rt->Methods().Find("Receiver.Took")});
  // A boxed third field replaces the event's argument: Took gets "fixed" here, but 4 from the
  // binding before, whose field is empty.
  ev.Bindings().push_back({Ref<Object>(r), "Receiver.Took", Value::Box(std::string("fixed")),
                           rt->Methods().Find("Receiver.Took")});
  int sum = 0;
  // Throws ahead of the summing listener, so sum reaching 4 shows that the listeners after a
  // failure still run.
  ev.AddListener([](int) { throw std::runtime_error("listener broke"); });
  int id = ev.AddListener([&](int x) { sum += x; });
  EXPECT_EQ(ev.ListenerCount(), 5u);
  LogCapture log;
  ev.Invoke(4);
  EXPECT_THAT(r->got, ::testing::ElementsAre("clicked", "took 4", "took fixed"));
  EXPECT_EQ(sum, 4);
  EXPECT_TRUE(log.Contains("listener broke", LogLevel::Error));
  ev.RemoveListener(id);
  EXPECT_EQ(ev.ListenerCount(), 4u);
}

}  // namespace
}  // namespace engine::test

/*
 * Checks coroutine tasks that a component starts and the runtime resumes frame by frame. StartTask
 * runs a routine up to its first co_await; after that, rt->Step() resumes it when its wait is
 * over, and the routine records its progress in the journal that Take() reads and empties. A task
 * belongs to its host: it ends when the host's entity is deactivated or destroyed, and just that
 * host can stop it by handle. Frames last 0.1 s unless a test changes the clock, so a wait of 0.3
 * s takes three steps.
 */
#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "support/probe.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using Tasks = RuntimeTest;

std::vector<std::string>& Steps() {
  return Journal();
}

// The name is taken by value so that the coroutine keeps its own copy; a reference to the caller's
// temporary would dangle after the first suspension.
Routine Waiter(std::string name, float seconds) {
  Steps().push_back(name + ":begin");
  co_await WaitSeconds{seconds};
  Steps().push_back(name + ":end");
}

TEST_F(Tasks, FirstStepRunsInsideStartAndAZeroWaitEndsInALaterFrame) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  TaskHandle h = host->StartTask(Waiter("t", 0));
  EXPECT_TRUE(h);
  EXPECT_THAT(Take(), ElementsAre("t:begin"));
  // A wait of 0 s still suspends, so the second half runs in the next frame and not inside
  // StartTask.
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("t:end"));
  EXPECT_EQ(rt->TaskCount(), 0u);
}

TEST_F(Tasks, SharedWaitObjectTimesEachTaskFromItsOwnStart) {
  // Both tasks await this one constant object, so the end time must be kept for each task and not
  // in the wait object.
  static const WaitSeconds oneSecond{1.0f};
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  auto task = [](std::string name) -> Routine {
    co_await oneSecond;
    Steps().push_back(name);
  };
  host->StartTask(task("first"));   // t = 0 -> ends at 1.0
  rt->Run(5);                       // t = 0.5
  host->StartTask(task("second"));  // ends at 1.5
  rt->Run(4);                       // t = 0.9
  EXPECT_THAT(Take(), ElementsAre());
  rt->Step();  // 1.0
  EXPECT_THAT(Take(), ElementsAre("first"));
  rt->Run(4);  // 1.4
  EXPECT_THAT(Take(), ElementsAre());
  rt->Step();  // 1.5
  EXPECT_THAT(Take(), ElementsAre("second"));
}

TEST_F(Tasks, ScaledWaitsStandStillAtTimeScaleZeroAndRealWaitsGoOn) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  // The lambda object is gone once this statement ends, while its coroutine lives on. That works
  // because it captures nothing.
  host->StartTask([]() -> Routine {
    co_await WaitSeconds{0.2f};
    Steps().push_back("scaled");
  }());
  host->StartTask([]() -> Routine {
    co_await WaitRealSeconds{0.2f};
    Steps().push_back("real");
  }());
  rt->GetTime().timeScale = 0;
  // Three frames make 0.3 s of real time but 0 s of game time, so just the real wait of 0.2 s is
  // over. The scaled wait then needs two frames at normal speed.
  rt->Run(3);
  EXPECT_THAT(Take(), ElementsAre("real"));
  rt->GetTime().timeScale = 1;
  rt->Run(2);
  EXPECT_THAT(Take(), ElementsAre("scaled"));
}

TEST_F(Tasks, DeactivatingTheHostEndsItsTasksButDisablingDoesNot) {
  Entity* e = Entity::Create("Host");
  auto* host = e->AddComponent<Quiet>();
  auto ticker = [](std::string name) -> Routine {
    for (;;) {
      co_await NextFrame{};
      Steps().push_back(name);
    }
  };
  host->StartTask(ticker("tick"));
  host->SetEnabled(false);
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("tick"));
  e->SetActive(false);
  rt->Run(3);
  // Activating the entity again does not bring the task back; it ended with the deactivation.
  e->SetActive(true);
  rt->Run(2);
  EXPECT_THAT(Take(), ElementsAre());
  EXPECT_EQ(rt->TaskCount(), 0u);
  // Starting on an inactive host is refused.
  LogCapture log;
  e->SetActive(false);
  EXPECT_FALSE(host->StartTask(ticker("never")));
  EXPECT_TRUE(log.Contains("not active", LogLevel::Error));
}

TEST_F(Tasks, ATaskThatDeactivatesItsHostFinishesTheCurrentStep) {
  Entity* e = Entity::Create("Host");
  auto* host = e->AddComponent<Quiet>();
  // The entity is passed as a parameter, which the coroutine copies. A capture would live in the
  // lambda object, which no longer exists when the task resumes.
  host->StartTask([](Entity* self) -> Routine {
    co_await NextFrame{};
    self->SetActive(false);
    Steps().push_back("after deactivation");
    co_await NextFrame{};
    Steps().push_back("never");
  }(e));
  rt->Run(3);
  // Deactivation does not cut the running step short: the code goes on to its next co_await and is
  // not resumed from there.
  EXPECT_THAT(Take(), ElementsAre("after deactivation"));
}

TEST_F(Tasks, TheHandleCanBeWrittenBeforeTheFirstStep) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  // Starts with a stale value, so the test can tell whether StartTask replaced it before the first
  // step. If the routine ran earlier, it would copy 12345 and differ from the returned handle.
  TaskHandle handle{12345};
  TaskHandle seen;
  auto peek = [](TaskHandle* h, TaskHandle* out) -> Routine {
    *out = *h;
    co_await NextFrame{};
  };
  TaskHandle returned = host->StartTask(peek(&handle, &seen), handle);
  EXPECT_TRUE(seen);
  EXPECT_EQ(seen, returned);
  EXPECT_EQ(handle, returned);
  host->GetEntity().SetActive(false);
  LogCapture log;
  EXPECT_FALSE(host->StartTask(peek(&handle, &seen), handle));
  EXPECT_FALSE(handle) << "a refused start leaves the handle empty";
}

TEST_F(Tasks, StopTaskIgnoresOtherHostsAndFinishedTasks) {
  auto* a = Entity::Create("A")->AddComponent<Quiet>();
  auto* b = Entity::Create("B")->AddComponent<Quiet>();
  TaskHandle h = a->StartTask(Waiter("w", 0.3f));
  // The handle is valid but belongs to the other host, so this has no effect and the task ends
  // normally after three frames.
  b->StopTask(h);
  rt->Run(3);
  EXPECT_THAT(Take(), ElementsAre("w:begin", "w:end"));
  a->StopTask(h);  // already ended
  TaskHandle h2 = a->StartTask(Waiter("x", 0.3f));
  a->StopTask(h2);
  rt->Run(5);
  EXPECT_THAT(Take(), ElementsAre("x:begin"));
}

Routine Child(std::string name) {
  Steps().push_back(name + ":child begins");
  co_await NextFrame{};
  Steps().push_back(name + ":child ends");
}

TEST_F(Tasks, AwaitingARoutineRunsItAsASubTask) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  host->StartTask([]() -> Routine {
    Steps().push_back("parent begins");
    co_await Child("c");
    Steps().push_back("parent ends");
  }());
  EXPECT_THAT(Take(), ElementsAre("parent begins", "c:child begins"));
  rt->Step();
  // The parent goes on in the same frame in which its sub-task ends; awaiting a routine adds no
  // frame of delay.
  EXPECT_THAT(Take(), ElementsAre("c:child ends", "parent ends"));
}

TEST_F(Tasks, EndOfFrameAndPhysicsWaits) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  host->StartTask([]() -> Routine {
    co_await EndOfFrame{};
    Steps().push_back("end of frame 1");
    // This wait begins during the end of a frame, so it must last until the end of the next one
    // and not finish at once.
    co_await EndOfFrame{};
    Steps().push_back("end of frame 2");
    co_await NextPhysicsStep{};
    Steps().push_back("physics");
  }());
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("end of frame 1"));
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("end of frame 2"));
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("physics"));
}

TEST_F(Tasks, AFailingStepEndsOnlyThatTask) {
  LogCapture log;
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  host->StartTask([]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("task broke");
  }());
  host->StartTask(Waiter("ok", 0.1f));
  rt->Run(2);
  EXPECT_TRUE(log.Contains("task broke", LogLevel::Error));
  EXPECT_THAT(Take(), ElementsAre("ok:begin", "ok:end"));
}

TEST_F(Tasks, DestroyingTheHostEndsItsTasks) {
  Entity* e = Entity::Create("Host");
  auto* host = e->AddComponent<Quiet>();
  host->StartTask(Waiter("w", 1));
  rt->Destroy(e);
  // The wait of 1 s would end after 10 frames, so 20 frames are enough to show that the task is
  // gone and not just slow.
  rt->Run(20);
  EXPECT_THAT(Take(), ElementsAre("w:begin"));
  EXPECT_EQ(rt->TaskCount(), 0u);
}

TEST_F(Tasks, FrameTimesAndPhysicsStepsFollowTheClock) {
  struct Counter : Component {
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
  };
  auto* c = Entity::Create("C")->AddComponent<Counter>();
  rt->Step();  // the start frame: OnPhysicsStep waits for OnStart
  c->steps = 0;
  rt->Run(10);  // 1 s of 0.1 s frames at 0.02 s per step
  EXPECT_EQ(c->steps, 50);
  EXPECT_FLOAT_EQ(rt->GetTime().deltaTime, 0.1f);
  clock->SetFrameLength(2.0);  // capped at 1/3 s of game time; at most 8 steps
  c->steps = 0;
  rt->Step();
  EXPECT_FLOAT_EQ(rt->GetTime().unscaledDeltaTime, 2.0f);
  EXPECT_FLOAT_EQ(rt->GetTime().deltaTime, 1.0f / 3.0f);
  // A third of a second would be 16 whole steps of 0.02 s, but the limit allows 8.
  EXPECT_EQ(c->steps, 8);
  rt->GetTime().timeScale = 0;
  c->steps = 0;
  rt->Step();
  // The steps that the long frame left out are not made up here, and with a time scale of 0 no new
  // ones become due.
  EXPECT_EQ(c->steps, 0);
  EXPECT_EQ(rt->GetTime().deltaTime, 0.0f);
  // 1 + 10 + 1 + 1 frames: a frame counts even when game time stands still.
  EXPECT_EQ(rt->GetTime().frameCount, 13u);
}

}  // namespace
}  // namespace engine::test

/*
 * Tests starting, stopping and delaying a host's tasks through a handle variable that the caller
 * keeps. Each test adds a quiet component to a fresh entity as the host, starts routines on it and
 * steps the runtime by hand, 0.1 s a frame unless the test sets another length. Routines and
 * callbacks leave their traces in the shared journal, which Take() reads and empties, or in local
 * counters. TaskCount() then shows whether a task is really gone and not merely silent.
 */
#include "kit/tasks/task_extensions.h"

#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "support/probe.h"

using namespace kit;

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using TaskHelpers = RuntimeTest;

// Waits before it writes, so the starting step leaves no entry and each later frame adds one: two
// frames give two entries.
Routine Ticker(std::string name) {
  for (;;) {
    co_await NextFrame{};
    Journal().push_back(name);
  }
}

// Stops itself through the variable in its first step: it only can when the
// variable already holds it.
Routine StopsItself(Component* host, TaskHandle* variable) {
  // With an empty variable this would stop nothing, and the line after the wait would be written
  // in the next frame.
  TaskExtensions::SafeStopTask(*host, *variable);
  co_await NextFrame{};
  Journal().push_back("still running");
}

TEST_F(TaskHelpers, SafeStartTaskKeepsOneTaskPerVariable) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  TaskHandle variable;
  TaskExtensions::SafeStartTask(*host, variable, Ticker("first"));
  // A copy, because the next start overwrites the variable.
  const TaskHandle first = variable;
  TaskExtensions::SafeStartTask(*host, variable, Ticker("second"));
  EXPECT_TRUE(variable);
  EXPECT_NE(variable, first);
  EXPECT_EQ(rt->TaskCount(), 1u);
  // Had the first ticker survived its replacement, its name would stand among the two frames'
  // entries.
  rt->Run(2);
  EXPECT_THAT(Take(), ElementsAre("second", "second"));

  // This start also has to end the second ticker, or the journal would not be empty after two
  // frames.
  TaskExtensions::SafeStartTask(*host, variable, StopsItself(host, &variable));
  rt->Run(2);
  EXPECT_THAT(Take(), ElementsAre()) << "the variable held the new task in its first step";
  EXPECT_FALSE(variable);
  EXPECT_EQ(rt->TaskCount(), 0u);
}

TEST_F(TaskHelpers, SafeStopTaskEmptiesTheVariableAndLeavesOtherHostsAlone) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  auto* other = Entity::Create("Other")->AddComponent<Quiet>();
  TaskHandle variable;
  // Stopping through a variable that holds nothing is allowed and leaves it empty.
  TaskExtensions::SafeStopTask(*host, variable);
  EXPECT_FALSE(variable);

  TaskExtensions::SafeStartTask(*other, variable, Ticker("other"));
  TaskExtensions::SafeStopTask(*host, variable);  // not this host's task
  EXPECT_FALSE(variable);
  // The variable is empty now, yet the task still runs on its own host: the stop reached the
  // handle but not the task.
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("other"));

  TaskExtensions::SafeStartTask(*host, variable, Ticker("mine"));
  TaskExtensions::SafeStopTask(*host, variable);
  // The ticker stopped before its first entry leaves no trace, while the other host's goes on for
  // both frames.
  rt->Run(2);
  EXPECT_THAT(Take(), ElementsAre("other", "other"));
}

TEST_F(TaskHelpers, SafeDelayExecuteRestartsTheDelay) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  TaskHandle variable;
  std::vector<double> calls;
  // Notes the game time of the call, which tells a restarted delay from the first one.
  auto action = [&] { calls.push_back(rt->GetTime().time); };
  TaskExtensions::SafeDelayExecute(*host, variable, 1.0f, action);  // t = 0
  rt->Run(5);                                                       // t = 0.5
  TaskExtensions::SafeDelayExecute(*host, variable, 1.0f, action);
  // Runs to t = 2.5, past both due times. The first delay would have ended at 1.0; the one
  // restarted at 0.5 ends at 0.5 + 1.0 = 1.5, and its call is the only one.
  rt->Run(20);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0], 1.5, 1e-6);
}

TEST_F(TaskHelpers, DelayExecuteCallsInALaterFrameInScaledOrRealTime) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  int calls = 0;
  // A delay of 0 still goes through a task, so a caller can rely on its own code finishing before
  // the action runs.
  TaskExtensions::DelayExecute(*host, 0, [&] { ++calls; });
  EXPECT_EQ(calls, 0) << "never during the call";
  rt->Step();
  EXPECT_EQ(calls, 1);

  // Stops scaled time, so of the waits below only those on real time can end.
  rt->GetTime().timeScale = 0;
  TaskExtensions::DelayExecute(*host, 0.2f, [] { Journal().push_back("scaled"); });
  TaskExtensions::DelayExecute(
      *host, 0.2f, [] { Journal().push_back("real"); }, true);
  TaskExtensions::DelayExecute(*host, 0.2f, {}, true);  // nothing to call
  // 0.3 s of real time covers the 0.2 s delay; the scaled wait has not advanced at all.
  rt->Run(3);
  EXPECT_THAT(Take(), ElementsAre("real"));
  rt->GetTime().timeScale = 1;
  // The scaled wait survived the stop and needs its full 0.2 s, two frames, from here.
  rt->Run(2);
  EXPECT_THAT(Take(), ElementsAre("scaled"));
}

TEST_F(TaskHelpers, DeactivatingTheHostLosesThePendingCall) {
  Entity* e = Entity::Create("Host");
  auto* host = e->AddComponent<Quiet>();
  TaskHandle variable;
  int calls = 0;
  TaskExtensions::SafeDelayExecute(*host, variable, 0.2f, [&] { ++calls; });
  // Switching the host off ends its tasks, and switching it on again does not bring them back: 0.5
  // s later the 0.2 s delay has still not called.
  e->SetActive(false);
  e->SetActive(true);
  rt->Run(5);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(variable) << "the variable keeps the dead task's handle";
  // A handle whose task is dead must not block a new start, as the variable is not emptied when
  // the host goes inactive.
  TaskExtensions::SafeDelayExecute(*host, variable, 0.2f, [&] { ++calls; });
  rt->Run(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(TaskHelpers, HandleActiveSwitchesAtOnceOrAfterTheDelay) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  Entity* target = Entity::Create("Target");
  // With no delay the switch happens inside the call, unlike DelayExecute, which waits for a frame
  // even at 0.
  TaskExtensions::HandleActive(*host, *target, false, 0);
  EXPECT_FALSE(target->IsActiveSelf());
  EXPECT_EQ(rt->TaskCount(), 0u) << "no task for a delay of 0";

  TaskExtensions::HandleActive(*host, *target, true, 0.3f);
  // 0.2 s of the 0.3 s have passed; the third frame completes the delay.
  rt->Run(2);
  EXPECT_FALSE(target->IsActiveSelf());
  rt->Step();
  EXPECT_TRUE(target->IsActiveSelf());

  // Real time runs on at a time scale of 0.
  rt->GetTime().timeScale = 0;
  TaskExtensions::HandleActive(*host, *target, false, 0.1f, true);
  rt->Step();
  EXPECT_FALSE(target->IsActiveSelf());
  // Back to normal speed, since the waits that follow count scaled time.
  rt->GetTime().timeScale = 1;

  // The unstarted form runs when the caller starts it; a target gone by then is left alone.
  Routine later = TaskExtensions::HandleActiveRoutine(*host, *target, true, 0.1f);
  EXPECT_FALSE(target->IsActiveSelf());
  // The routine is moved in, so the host's task owns it from here and the local is spent.
  host->StartTask(std::move(later));
  rt->Step();
  EXPECT_TRUE(target->IsActiveSelf());
  TaskExtensions::HandleActive(*host, *target, false, 0.2f);
  // The target goes while the 0.2 s wait is pending. The task has to notice this when it wakes and
  // still end, which the count of 0 after 0.3 s shows.
  rt->Destroy(target);
  rt->Run(3);
  EXPECT_EQ(rt->TaskCount(), 0u);
}

// One run of SafeExecute: when its condition turns true, its time-out, and the callback expected
// with its frame.
struct ConditionCase {
  const char* what;
  int trueFromCall;  // the condition holds from this evaluation on (1-based; 0: never)
  // Seconds of real time; 0 means no time-out, and a negative value has run out at the start.
  float timeOutTime;
  float timeScale;
  int frames;
  std::vector<std::string> expected;  // "exec@F" / "timeout@F", F = frames stepped
};

TEST_F(TaskHelpers, SafeExecuteWaitsForTheConditionOrTimesOut) {
  // A quarter second is exact in binary, so four frames add up to exactly 1.0 and the "more than"
  // comparison is tested without rounding.
  clock->SetFrameLength(0.25);
  const ConditionCase cases[] = {
      {"holds at once", 1, 10, 1, 3, {"exec@0"}},
      // Evaluations: the start (twice: steps 1 and 3), then once a frame before each wait.
      {"first holds at the fourth evaluation", 4, 10, 1, 6, {"exec@3"}},
      {"found true before a wait: the call comes a frame later", 2, 10, 1, 3, {"exec@1"}},
      // 0.25 s frames: 1.0 s after four frames is not more than 1; the fifth exceeds it.
      {"never holds", 0, 1, 1, 8, {"timeout@5"}},
      {"the time-out counts real time", 0, 1, 0, 8, {"timeout@5"}},
      {"a negative time-out fires in the starting frame", 0, -1, 1, 2, {"timeout@0"}},
      {"no time-out: polls for ever", 0, 0, 1, 50, {}},
  };
  for (const auto& c : cases) {
    auto* host = Entity::Create(c.what)->AddComponent<Quiet>();
    rt->GetTime().timeScale = c.timeScale;
    int evaluations = 0;
    // Stays 0 during the call itself, so a callback run at once is noted as "@0".
    int frame = 0;
    std::vector<std::string> seen;
    TaskExtensions::SafeExecute(
        *host, [&] { seen.push_back("exec@" + std::to_string(frame)); },
        [&] { return ++evaluations >= c.trueFromCall && c.trueFromCall != 0; },
        [&] { seen.push_back("timeout@" + std::to_string(frame)); }, c.timeOutTime);
    // The counter is raised before the step, so callbacks see the number of the frame being run.
    for (frame = 1; frame <= c.frames; ++frame) rt->Step();
    EXPECT_EQ(seen, c.expected) << c.what;
    // The callbacks refer to locals of this pass, so the host and its tasks have to go before the
    // next one. The case without a time-out would otherwise poll on.
    rt->Destroy(&host->GetEntity());
    rt->Step();
  }
}

TEST_F(TaskHelpers, SafeExecuteRefusesMissingFunctionsAndRunsWithoutATimeOutFunction) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  LogCapture log;
  int calls = 0;
  // A missing action or a missing condition is refused with one error each, and no task is
  // started.
  TaskExtensions::SafeExecute(*host, {}, [] { return true; });
  TaskExtensions::SafeExecute(*host, [&] { ++calls; }, {});
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains("SafeExecute", LogLevel::Error));
  EXPECT_EQ(rt->TaskCount(), 0u);
  // A missing time-out function is accepted: 0.05 s is over after the first 0.1 s frame, and the
  // task just ends.
  TaskExtensions::SafeExecute(
      *host, [&] { ++calls; }, [] { return false; }, {}, 0.05f);
  rt->Run(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(rt->TaskCount(), 0u) << "timed out with nothing to call";
}

}  // namespace
}  // namespace engine::test

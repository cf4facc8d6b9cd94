/*
 * Pins down how the message queue orders, delays, skips, cancels and runs its entries. Each
 * rt->Step() makes one pass: entries run from the head until one is still waiting, and only then
 * are delays and skips counted down. An entry at the front can therefore hold back ready ones
 * behind it. Order() shows what is pending and Recorder::Take() what was called, and the tests
 * compare the two around each step. The queue belongs to the application root, so SetUp makes the
 * root before anything is queued.
 */
#include "framework/message_queue.h"

#include <gtest/gtest.h>

#include "framework/tag_callback.h"
#include "framework_fixture.h"
#include "platform/core/log.h"

using namespace sniper;

namespace framework_test {
namespace {

using engine::Value;

class MessageQueueTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    clock->SetFrameLength(0.25);  // exact in binary, so delays run out on known frames
    MakeRoot();
    rec = MakeRecorder();
  }
  // The order of pending entries, by callback name.
  std::string Order() {
    std::string out;
    // A callback that is none of the recorder's three shows as "?", so a stray entry breaks the
    // comparison.
    for (auto& m : Queue().Messages)
      out += m->CallBack == rec->A()   ? "A"
             : m->CallBack == rec->B() ? "B"
             : m->CallBack == rec->C() ? "C"
                                       : "?";
    return out;
  }
  Recorder* rec = nullptr;
};

TEST_F(MessageQueueTest, DelayedHeadHoldsBackAReadyEntryUntilItRuns) {
  MessageQueue::ON(rec->A(), 0.5f);
  MessageQueue::ON(rec->B());
  rt->Step();  // A: 0.5 -> 0.25
  rt->Step();  // A: 0.25 -> 0
  EXPECT_EQ(Recorder::Take(), "");
  // A's delay reached 0 at the end of the second pass, after the head had been tested, so A runs
  // in the third, and B follows in the same pass.
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "AB");
}

TEST_F(MessageQueueTest, SkippedHeadRunsNextPassThenTheEntryAppendedBehindIt) {
  // The count of 1 is used up at the end of the first pass. B is ready all along but waits behind
  // the head.
  MessageQueue::Skip(rec->A(), 1);
  MessageQueue::ON(rec->B());
  EXPECT_EQ(Order(), "AB");
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "");
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "AB");
}

TEST_F(MessageQueueTest, QueuingADelayedEntrySortsAReadyOneToTheFront) {
  MessageQueue::ON(rec->A(), 0.5f);
  MessageQueue::ON(rec->B());
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "");
  // Adding a delayed entry sorts the list. One frame has passed, so A has 0.25 left against 0.2
  // for C, and B with no delay comes first.
  MessageQueue::ON(rec->C(), 0.2f);
  EXPECT_EQ(Order(), "BCA");
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "B");
}

TEST_F(MessageQueueTest, ExchangeSortReversesEqualDelaysItSwapsPast) {
  Queue().ON(rec->A(), 2.0f);
  Queue().ON(rec->B(), 2.0f);
  // The sort swaps C with the first entry, A, which lands behind B. Entries of equal delay
  // therefore do not keep the order in which they were queued.
  Queue().ON(rec->C(), 1.0f);
  EXPECT_EQ(Order(), "CBA");
}

TEST_F(MessageQueueTest, CancelMatchesArgumentsByIdentity) {
  // Both boxes hold 1 but are separate instances, and only the instance counts in a match.
  Value x = Value::Box(1), sameContent = Value::Box(1);
  MessageQueue::ON(rec->A(), x, {}, 1.0f);
  MessageQueue::ON(rec->A(), sameContent, {}, 1.0f);
  MessageQueue::ON(rec->A(), {}, {}, 1.0f);
  MessageQueue::ON(rec->B(), x, {}, 1.0f);
  MessageQueue::Cancel(rec->A(), x);
  // Only the first entry matched both callback and argument. The equal box, the entry without
  // arguments and the one for B remain.
  EXPECT_EQ(Queue().Messages.size(), 3u);
  EXPECT_TRUE(MessageQueue::Is(rec->A(), sameContent));
  EXPECT_FALSE(MessageQueue::Is(rec->A(), x));
  // This form looks at the arguments alone, and B's entry still carries x.
  EXPECT_TRUE(Queue().Is(x, Value()));
  EXPECT_FALSE(Queue().Is(Value::Box(1), Value()));
  // Without arguments, each entry of that callback is removed, whatever it carries.
  MessageQueue::Cancel(rec->A());
  EXPECT_EQ(Order(), "B");
}

TEST_F(MessageQueueTest, IsHoldsWhilePendingAndNotAfterTheRun) {
  MessageQueue::ON(rec->A());
  EXPECT_TRUE(MessageQueue::Is(rec->A()));
  EXPECT_FALSE(MessageQueue::Is(rec->B()));
  EXPECT_FALSE(MessageQueue::Is(engine::Callback()));
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "A");
  EXPECT_FALSE(MessageQueue::Is(rec->A()));
}

TEST_F(MessageQueueTest, AtTimeScaleZeroScaledDelaysFreezeAndUnscaledOnesRunCapped) {
  // A frame of 0.1 s is longer than the cap of 1/30 s, so the unscaled delay loses only 0.0333 in
  // the step. The scaled one loses nothing while the game clock stands still.
  clock->SetFrameLength(0.1);
  rt->GetTime().timeScale = 0;
  MessageEntry scaled = MessageQueue::ON(rec->A(), 1.0f);
  MessageEntry real = MessageQueue::Unscale(rec->B(), 1.0f);
  ASSERT_TRUE(scaled && real);
  EXPECT_TRUE(real->unscaledDeltaTime);
  rt->Step();
  EXPECT_FLOAT_EQ(scaled->delay, 1.0f);
  EXPECT_FLOAT_EQ(real->delay, 1.0f - 0.033333335f);
}

TEST_F(MessageQueueTest, SkipOfARecordRunsInTheCurrentFramesPass) {
  tagCallback record(rec->A(), Value::Box(7));
  // Given no count, Skip on a record does not wait a frame: the next pass already runs it.
  EXPECT_TRUE(MessageQueue::Skip(&record));
  record.Reset();  // the entry holds a copy
  rt->Step();
  ASSERT_EQ(Recorder::calls.size(), 1u);
  EXPECT_EQ(*Recorder::calls[0].wParam.As<int>(), 7);
}

TEST_F(MessageQueueTest, EntryQueuedByACallbackRunsInTheSamePass) {
  struct Chain : engine::Component {
    Recorder* rec = nullptr;
    // This appends to the list while the pass is going through it, so the pass has to cope with
    // the list growing under it.
    void funcFirst(const Value&, const Value&) { MessageQueue::ON(rec->B()); }
  };
  auto* chain = engine::Entity::Create("Chain")->AddComponent<Chain>();
  chain->rec = rec;
  MessageQueue::ON(engine::Callback::Of<&Chain::funcFirst>(chain));
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "B");
}

TEST_F(MessageQueueTest, FailingCallbackEndsThePassBeforeTheCountDowns) {
  Recorder* doomed = MakeRecorder("Doomed");
  engine::Callback dead = doomed->A();
  rt->Destroy(&doomed->GetEntity());
  // The step carries out the destruction, which leaves the callback with a target that no longer
  // exists.
  rt->Step();
  MessageQueue::ON(dead);
  MessageQueue::ON(rec->B());
  MessageEntry delayed = MessageQueue::ON(rec->C(), 0.5f);
  {
    engine::LogCapture log;
    rt->Step();
    EXPECT_TRUE(log.Contains("CMessageQueue", engine::LogLevel::Error));
  }
  // B stood right behind the failing entry, yet it has to wait for the next pass. The countdown
  // was not reached either, so C keeps its full 0.5.
  EXPECT_EQ(Recorder::Take(), "");
  EXPECT_EQ(Order(), "BC");  // the failed entry is gone, not retried
  EXPECT_FLOAT_EQ(delayed->delay, 0.5f);
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "B");
  EXPECT_FLOAT_EQ(delayed->delay, 0.25f);
}

TEST_F(MessageQueueTest, FacadeNeedsARootAndACallback) {
  EXPECT_EQ(MessageQueue::ON(engine::Callback()), nullptr);
  EXPECT_EQ(Queue().ONAndSkip(engine::Callback()), nullptr);
  EXPECT_EQ(MessageQueue::ON(static_cast<const tagCallback*>(nullptr), 0), nullptr);
  // An empty callback reaching the queue itself runs as a no-op.
  EXPECT_NE(Queue().ON(Value(), Value()), nullptr);
  rt->Step();
  EXPECT_TRUE(Queue().Messages.empty());

  // The queue goes away with the root. From then on the facade answers null or false instead of
  // reaching for it.
  rt->Destroy(&ApplicationBehaviourBase::This->GetEntity());
  rt->Step();
  EXPECT_FALSE(ApplicationBehaviourBase::IsStartup());
  EXPECT_EQ(MessageQueue::ON(rec->A()), nullptr);
  EXPECT_FALSE(MessageQueue::Is(rec->A()));
}

TEST_F(MessageQueueTest, ClearLogsAndDropsEverythingUncalled) {
  MessageQueue::ON(rec->A());
  MessageQueue::ON(rec->B(), 1.0f);
  engine::LogCapture log;
  MessageQueue::Clear();
  EXPECT_TRUE(log.Contains("Clear"));
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "");
  EXPECT_TRUE(Queue().Messages.empty());
}

TEST_F(MessageQueueTest, TagCallbackSetKeepsTheOldOneForAnEmptyFunctionAndCallResetsAfter) {
  Value x = Value::Box(std::string("x"));
  tagCallback record;
  EXPECT_FALSE(record.Is());
  record.Call(true);  // empty: nothing, no failure
  record.Set(rec->A(), x);
  // An empty function makes Set ignore the whole call, so the argument 2 is dropped as well and
  // the record still holds x.
  record.Set(engine::Callback(), Value::Box(2));
  EXPECT_TRUE(record.func == rec->A());
  EXPECT_TRUE(record.wParam.SameAs(x));
  EXPECT_EQ(record.ToString(), "Recorder( x, )");
  // Call(false) leaves the record filled for another call, while Call(true) empties both function
  // and arguments afterwards.
  record.Call(false);
  EXPECT_TRUE(record.Is());
  record.Call(true);
  EXPECT_EQ(Recorder::Take(), "AA");
  EXPECT_FALSE(record.Is());
  EXPECT_TRUE(record.wParam.IsEmpty());
}

TEST_F(MessageQueueTest, TagCallbackStoredDuringItsOwnResettingCallIsLost) {
  struct Rearm : engine::Component {
    tagCallback* record = nullptr;
    Recorder* rec = nullptr;
    void funcRearm(const Value&, const Value&) { record->Set(rec->B()); }
  };
  auto* rearm = engine::Entity::Create("Rearm")->AddComponent<Rearm>();
  tagCallback record(engine::Callback::Of<&Rearm::funcRearm>(rearm));
  rearm->record = &record;
  rearm->rec = rec;
  // The reset comes after the callback returns, so it wipes the B that the callback has just
  // stored. Code that wants to rearm a record must not do so from inside such a call.
  record.Call(true);
  EXPECT_FALSE(record.Is());
}

}  // namespace
}  // namespace framework_test

// The core's bounds, each on the bound and one step on either side: the longest
// frame that counts in game time, the physics steps a frame may run, the layer
// numbers, and the size of the tag table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/entity.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "support/probe.h"

namespace engine {
namespace {

class CoreBounds : public test::RuntimeTest {};

// Game time follows the real frame length up to 1/3 s and holds there: a 2.0 s frame adds 0.333 s
// to time and deltaTime, while unscaledDeltaTime still reports 2.0.
TEST_F(CoreBounds, AFrameCountsInGameTimeUpToAThirdOfASecond) {
  const double third = 1.0 / 3.0;
  const struct {
    double real;
    double game;
  } cases[] = {{0.25, 0.25},
               {third - 1e-3, third - 1e-3},
               {third, third},
               {third + 1e-3, third},
               {2.0, third}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.real);
    clock->SetFrameLength(c.real);
    // One runtime serves every case, so time keeps growing; the difference from this value
    // isolates the current frame.
    const double before = rt->GetTime().time;
    rt->Step();
    EXPECT_NEAR(rt->GetTime().unscaledDeltaTime, c.real, 1e-6);
    EXPECT_NEAR(rt->GetTime().deltaTime, c.game, 1e-6);
    EXPECT_NEAR(rt->GetTime().time - before, c.game, 1e-6);
  }
}

// A step is 0.02 s long: 0.0199 falls short of one, 0.14 holds seven, and 0.18 would hold nine but
// is cut to eight.
TEST_F(CoreBounds, AFrameRunsTheFixedStepsItSpansUpToEight) {
  const struct {
    double frame;
    uint64_t steps;
  } cases[] = {{0.0199, 0}, {0.02, 1}, {0.14, 7}, {0.16, 8}, {0.18, 8}, {0.3, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    // A fresh world each time, so no remainder of an earlier frame carries over.
    rt.reset();
    SetUp();
    clock->SetFrameLength(c.frame);
    rt->Step();
    EXPECT_EQ(rt->GetTime().physicsStepCount, c.steps);
  }
}

TEST_F(CoreBounds, LayersRunFromZeroToThirtyOne) {
  Entity* e = Entity::Create("Layered");
  const struct {
    int layer;
    bool taken;
  } cases[] = {{-1, false}, {0, true}, {1, true}, {30, true}, {31, true}, {32, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    e->SetLayer(5);
    // Captured only after the reset to layer 5, so the count covers just the call under test; a
    // refused layer must leave that 5 in place.
    LogCapture log;
    e->SetLayer(c.layer);
    EXPECT_EQ(e->GetLayer(), c.taken ? c.layer : 5);
    EXPECT_EQ(log.Count(LogLevel::Error), c.taken ? 0u : 1u);

    // A new table for each case, so "Edge" stored under an earlier number cannot satisfy the
    // lookup.
    LayerTable table;
    table.SetLayerName(c.layer, "Edge");
    EXPECT_EQ(table.LayerToName(c.layer), c.taken ? "Edge" : "");
    EXPECT_EQ(table.NameToLayer("Edge"), c.taken ? c.layer : -1);
  }
}

// The process id in the file name keeps test processes running side by side off each other's file.
// Removal takes an error code, so a failed removal does not throw out of TearDown.
class LayerFileBounds : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }
  bool Load(LayerTable& table, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // Load reads it; opening truncates, so nothing of an earlier case remains.
    std::ofstream(file_) << text;
    return table.Load(file_);
  }
  std::filesystem::path file_ = std::filesystem::temp_directory_path() /
                                ("layer-bounds-" + std::to_string(::getpid()) + ".json");
};

TEST_F(LayerFileBounds, ALayerFileNamesLayersZeroToThirtyOneAndAtMostTheLargestTagTable) {
  for (const int number : {-1, 0, 31, 32}) {
    SCOPED_TRACE(number);
    LayerTable table;
    LogCapture log;
    const bool ok = number >= 0 && number <= 31;
    EXPECT_EQ(Load(table, R"({"layers": {"Edge": )" + std::to_string(number) + "}}"), ok);
    EXPECT_EQ(table.NameToLayer("Edge"), ok ? number : -1);
  }
  // The table holds the seven built-in tags besides those listed.
  const size_t listable = LayerTable::kMaxTags - LayerTable().Tags().size();
  for (const size_t count : {listable, listable + 1}) {
    SCOPED_TRACE(count);
    std::string text = R"({"tags": [)";
    for (size_t i = 0; i < count; ++i) text += (i ? ",\"T" : "\"T") + std::to_string(i) + "\"";
    LayerTable table;
    LogCapture log;
    // One tag too many rejects the whole list: even T0, which would fit by itself, is absent
    // afterwards.
    const bool ok = count <= listable;
    EXPECT_EQ(Load(table, text + "]}"), ok);
    EXPECT_EQ(table.HasTag("T0"), ok);
  }
}

}  // namespace
}  // namespace engine

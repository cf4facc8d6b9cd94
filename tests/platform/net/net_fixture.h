// A runtime with the audio area's types and resources, stepped once, on a clock of 0.1 s a frame,
// its content the sound fixtures (whose raw folder the file requests read).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/audio/register.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace engine::test {

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/sound";
    o.clock = std::make_shared<ManualClock>(0.1);
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    RegisterAudioComponents(rt->Types());
    RegisterAudioResources(*rt);
    rt->Step();
  }
  // The runtime and its requests go before anything a derived fixture serves them from.
  void TearDown() override { rt.reset(); }

  std::unique_ptr<Runtime> rt;
};

}  // namespace engine::test

// Shared set-up of the render tests: a runtime over the render fixture content, with the
// render types and loaders registered, a 540 x 960 screen and frames of 0.1 s.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/render/register.h"
#include "platform/scene/resources.h"

namespace engine::test {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<ManualClock>(0.1);
    RuntimeOptions o;
    o.contentDir = ContentDir();
    o.clock = clock;
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    engine::RegisterRenderComponents(rt->Types());
    engine::RegisterRenderResources(*rt);
    RegisterRenderComponents(rt->Types());
    RegisterRenderResources(*rt);
    rt->Service<Screen>().SetSize(540, 960);
  }
  void TearDown() override { rt.reset(); }

  static std::string ContentDir() { return std::string(LONGSHOT_FIXTURES_DIR) + "/render/content"; }
  static std::vector<uint8_t> ReadResource(const std::string& relative) {
    std::ifstream in(ContentDir() + "/resources/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  Resources& Res() { return rt->GetResources(); }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<Runtime> rt;
};

}  // namespace engine::test

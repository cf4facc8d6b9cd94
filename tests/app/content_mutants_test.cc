// Damaged copies of the real scenes and templates (bytes changed, files cut short,
// values swapped for ones of another type or out of range), loaded with every game
// component registered: each one that does not load is reported and leaves nothing
// behind, and none ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/scene/content.h"

using namespace sniper;

namespace longshot {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using json = nlohmann::json;

struct Original {
  std::string name;
  std::string text;
};

std::vector<Original> RealContent(const fs::path& content) {
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(content / "scenes"))
    if (f.path().string().ends_with(".scene.json")) files.push_back(f.path());
  for (const auto& f : fs::recursive_directory_iterator(content / "resources"))
    if (f.path().string().ends_with(".prefab.json")) files.push_back(f.path());
  std::sort(files.begin(), files.end());
  std::vector<Original> out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back({fs::relative(f, content).generic_string(), ss.str()});
  }
  return out;
}

// Every value below the top of a document, in document order.
std::vector<json*> Values(json& doc) {
  std::vector<json*> out, todo{&doc};
  while (!todo.empty()) {
    json* v = todo.back();
    todo.pop_back();
    if (v != &doc) out.push_back(v);
    if (v->is_structured())
      for (auto it = v->rbegin(); it != v->rend(); ++it) todo.push_back(&*it);
  }
  return out;
}

// Values of every JSON type and numbers no field can hold.
std::vector<json> Replacements() {
  json deep = json::array();
  for (int i = 0; i < 40; ++i) deep = json::array({deep});
  return {"zero",
          "",
          0,
          -1,
          2.5,
          1e308,
          4294967297ull,
          -3000000000ll,
          true,
          false,
          nullptr,
          json::array(),
          json::object(),
          json::array({1, "x"}),
          json{{"ref", "Nowhere"}},
          json{{"resource", "../../build"}},
          deep};
}

bool SameKind(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) return a == b;
  return a.type() == b.type();
}

class ContentMutants : public ::testing::Test {
 protected:
  void SetUp() override {
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();
    engine::RuntimeOptions o;
    o.clock = std::make_shared<engine::ManualClock>(1.0 / 60.0);
    rt = std::make_unique<engine::Runtime>(std::move(o));
    RegisterEverything(*rt);
  }
  void TearDown() override {
    rt.reset();
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();
  }
  std::unique_ptr<engine::Runtime> rt;
};

TEST_F(ContentMutants, EveryDamagedFileIsReportedAndSkippedAndNoneCrashes) {
  const auto originals = RealContent(rt->ContentDir());
  ASSERT_GE(originals.size(), 20u);
  const auto replacements = Replacements();
  std::mt19937 rng(20240611);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };

  constexpr int kMutants = 300;
  int refused = 0;
  for (int i = 0; i < kMutants; ++i) {
    const Original& o = originals[pick(originals.size())];
    std::string text = o.text;
    std::string kind;
    switch (i % 6) {
      case 0:
      case 1: {
        kind = "bytes";
        // Half the changes keep a name or number a token, so the file often still
        // parses and the field readers meet the damage.
        const char interesting[] = "{}[]\",:-.0e9tn\\ \x01\xff";
        const char inToken[] = "0123456789.-eEaZ_";
        for (size_t k = 0, n = 1 + pick(3); k < n; ++k) {
          size_t at = pick(text.size());
          if (i % 2) {
            for (int tries = 0; tries < 64 && !std::isalnum(static_cast<unsigned char>(text[at]));
                 ++tries)
              at = pick(text.size());
            text[at] = inToken[pick(sizeof inToken - 1)];
          } else {
            text[at] =
                pick(2) ? interesting[pick(sizeof interesting - 1)] : static_cast<char>(rng());
          }
        }
        break;
      }
      case 2:
        kind = "cut";
        text.resize(pick(text.size()));
        break;
      default: {
        kind = "swap";
        json doc = json::parse(text);
        auto values = Values(doc);
        json* target = values[pick(values.size())];
        json with = replacements[pick(replacements.size())];
        while (SameKind(*target, with)) with = replacements[pick(replacements.size())];
        *target = with;
        text = doc.dump();
        break;
      }
    }
    const std::string label = o.name + "#" + std::to_string(i) + " (" + kind + ")";
    engine::LogCapture log;
    std::vector<std::shared_ptr<engine::Entity>> roots;
    const bool loaded = engine::LoadContentText(*rt, text, label, nullptr, roots);
    if (loaded) {
      EXPECT_EQ(log.Count(LogLevel::Error), 0u) << label;
      EXPECT_FALSE(roots.empty()) << label;
      // What loaded also copies, as instantiate would.
      for (auto& r : roots) EXPECT_TRUE(engine::CopyEntityTree(*rt, *r)) << label;
    } else {
      ++refused;
      EXPECT_TRUE(roots.empty()) << label;
      EXPECT_TRUE(log.Contains("content: " + label + ": ", LogLevel::Error)) << label;
    }
  }
  // Most damage is caught; the rest (a changed digit, a renamed entity) is still good content.
  EXPECT_GT(refused, kMutants * 2 / 3);
}

}  // namespace
}  // namespace longshot

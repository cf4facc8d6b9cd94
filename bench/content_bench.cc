// Reading content: the layer table with a growing tag list (it should grow
// linearly), and the JSON parse with its nesting limit on a real stage scene.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/core/json_text.h"
#include "platform/core/layers.h"
#include "platform/core/program_files.h"

namespace {

namespace fs = std::filesystem;

void BM_LayerTableLoad(benchmark::State& state) {
  // The process id in the name keeps benchmark processes running at the same time from overwriting
  // each other's file.
  const fs::path file =
      fs::temp_directory_path() / ("layers-bench-" + std::to_string(::getpid()) + ".json");
  {
    // The inner block ends the stream's life, so the text is flushed and closed before the first
    // Load reads it.
    std::ofstream out(file);
    out << R"({"layers": {"Target": 8}, "tags": [)";
    // The comma goes before each tag but the first: a range of 2 would write "Tag0","Tag1".
    for (int64_t i = 0; i < state.range(0); ++i) out << (i ? ",\"Tag" : "\"Tag") << i << '"';
    out << "]}";
  }
  for (auto _ : state) {
    engine::LayerTable table;
    benchmark::DoNotOptimize(table.Load(file));
  }
  state.SetComplexityN(state.range(0));
  fs::remove(file);
}
// Runs with 256, 1024, 4096 and 8192 tags, and fits the times against those counts.
BENCHMARK(BM_LayerTableLoad)->RangeMultiplier(4)->Range(256, 8192)->Complexity();

void BM_ParseStageScene(benchmark::State& state) {
  std::ifstream in(engine::DefaultContentDir() / "scenes" / "Stage01.scene.json");
  std::stringstream text;
  text << in.rdbuf();
  // Copied out before the loop, so the timing covers parsing and the document's teardown but no
  // disk reads.
  const std::string s = text.str();
  for (auto _ : state) {
    nlohmann::json doc;
    std::string error;
    benchmark::DoNotOptimize(engine::ParseJsonText(s, doc, error));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_ParseStageScene);

}  // namespace

BENCHMARK_MAIN();

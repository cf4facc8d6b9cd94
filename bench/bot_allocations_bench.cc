// Heap allocations per frame of the real game as the perfect bot plays it headless
// (boot, stage loads, shots, kills and ragdolls included), counted the way the other
// benchmarks count them, and how many of those frames allocated at all.
//   bench/bot_allocations_bench [FRAMES] [SEED]   (5,000 frames, seed 7 unless told)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/headless.h"
#include "app/options.h"
#include "bench/support/allocation_counter.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/sdk/analytics.h"

// Boots a headless session, then reads the allocation counter before and after each step, so the
// total, the number of allocating frames and the peak all come from per-frame differences, with
// boot counted apart.
int main(int argc, char** argv) {
  int frames = 5000;
  int seed = 7;
  // With no arguments nothing is parsed and the defaults stand; argv[2] is read only when argc is
  // 3.
  if (argc > 3 || (argc >= 2 && (!longshot::ParseNumber(argv[1], frames) || frames < 1)) ||
      (argc == 3 && !longshot::ParseNumber(argv[2], seed))) {
    std::fprintf(stderr, "usage: bot_allocations_bench [FRAMES] [SEED]\n");
    return 2;
  }
  // mkdtemp writes the chosen name over the X's, so this must be a writable array, copied into
  // dataDir only afterwards.
  char dirTemplate[] = "/tmp/longshot-allocs-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::perror("bot_allocations_bench: cannot make a data folder");
    return 1;
  }
  const std::filesystem::path dataDir = dirTemplate;
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);

  long startAllocations = bench::AllocationCount();
  longshot::Options options;
  options.headless = true;
  options.dataDir = dataDir;
  options.bot = "perfect";
  options.seed = seed;
  int status = 0;
  auto session =
      longshot::StartGame(options, std::make_shared<engine::ManualClock>(1.0 / 60.0), status);
  if (!session) return status;
  engine::Runtime& runtime = *session->runtime;
  runtime.Service<engine::Analytics>().SetPrintEvents(false);
  long bootAllocations = bench::AllocationCount() - startAllocations;

  long allocated = 0, framesThatAllocated = 0, most = 0;
  int played = 0;
  bool focused = false;
  for (; played < frames && !runtime.QuitRequested(); ++played) {
    long before = bench::AllocationCount();
    runtime.Step();
    // Focus is sent once, after the first step but before the count is read, so its allocations
    // belong to frame one.
    if (!focused) {
      runtime.SendAppFocus(true);
      focused = true;
    }
    long n = bench::AllocationCount() - before;
    allocated += n;
    framesThatAllocated += n > 0 ? 1 : 0;
    most = n > most ? n : most;
  }
  // Read while the session still holds the runtime, which the reset below lets go.
  const int completed = static_cast<int>(
      runtime.Service<engine::Analytics>().SentCount(engine::ProgressionStatus::Complete));
  longshot::EndGame(*session);
  session.reset();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing before the results are printed.
  std::filesystem::remove_all(dataDir, ec);

  // Frames with 0, 4 and 2 allocations print 2.00 per frame, 2 frames of 3, at most 4. A quit
  // during boot leaves played at 0, hence the test before dividing.
  std::printf(
      "%d frames (%d stages completed): %.2f allocations per frame, %ld frames of %d "
      "allocated (at most %ld in one); %ld allocations before the first frame\n",
      played, completed, played ? static_cast<double>(allocated) / played : 0.0,
      framesThatAllocated, played, most, bootAllocations);
  return 0;
}

// A long run: the perfect bot plays STAGES stages (10,000 unless told) of the real game headless,
// in this process, through the program's own runner. Every 100 stages it prints resident memory,
// the heap in use, the frame rate (per second of wall time and of this process's CPU time, which
// other programs on the machine disturb less) and the allocations per frame; a sound run keeps
// memory flat after the first hundred stages and the frame rate steady.
//   bench/soak_bench [STAGES]
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "bench/support/allocation_counter.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/sdk/analytics.h"

namespace {

constexpr int kStagesPerSample = 100;

// Resident memory of this process in MB; negative when /proc cannot tell.
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return -1;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Bytes the allocator has handed out and not had back, in MB.
double HeapInUseMegabytes() {
  return static_cast<double>(mallinfo2().uordblks) / (1 << 20);
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Sample {
  int stages;
  double rssMb;
  double heapMb;
  double framesPerSecond;
  double framesPerCpuSecond;
};

}  // namespace

int main(int argc, char** argv) {
  int stages = 10000;
  if (argc > 2 || (argc == 2 && (!longshot::ParseNumber(argv[1], stages) || stages < 1))) {
    std::fprintf(stderr, "usage: soak_bench [STAGES]\n");
    return 2;
  }
  char dirTemplate[] = "/tmp/longshot-soak-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::perror("soak_bench: cannot make a data folder");
    return 1;
  }
  const std::filesystem::path dataDir = dirTemplate;

  // Warnings and errors still print; each is counted, so a quiet run shows as one.
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  long problems = 0;
  const int sink = engine::Log::AddSink([&problems](engine::LogLevel level, std::string_view) {
    if (level != engine::LogLevel::Info) ++problems;
  });

  longshot::Options options;
  options.headless = true;
  options.dataDir = dataDir;
  options.bot = "perfect";
  options.seed = 1;
  options.stages = stages;
  int status = 0;
  auto session =
      longshot::StartGame(options, std::make_shared<engine::ManualClock>(1.0 / 60.0), status);
  if (!session) return status;
  engine::Runtime& runtime = *session->runtime;
  auto& analytics = runtime.Service<engine::Analytics>();
  analytics.SetPrintEvents(false);

  std::printf("%8s %10s %8s %8s %8s %8s %9s %9s %12s\n", "stages", "frames", "game s", "RSS MB",
              "dRSS MB", "heap MB", "frames/s", "fr/cpu-s", "allocs/frame");
  std::vector<Sample> samples;
  using Clock = std::chrono::steady_clock;
  auto windowStart = Clock::now();
  double windowCpu = CpuSeconds();
  uint64_t windowFrames = 0;
  long windowAllocations = bench::AllocationCount();
  int nextSample = kStagesPerSample;
  bool focused = false;
  const auto start = Clock::now();
  while (!runtime.QuitRequested()) {
    runtime.Step();
    ++windowFrames;
    if (!focused) {
      runtime.SendAppFocus(true);
      focused = true;
    }
    const auto completed =
        static_cast<int>(analytics.SentCount(engine::ProgressionStatus::Complete));
    if (completed >= nextSample) {
      const auto now = Clock::now();
      const double seconds = std::chrono::duration<double>(now - windowStart).count();
      const double cpu = CpuSeconds();
      const long allocations = bench::AllocationCount();
      Sample sample{completed, ResidentMegabytes(), HeapInUseMegabytes(), windowFrames / seconds,
                    windowFrames / (cpu - windowCpu)};
      samples.push_back(sample);
      std::printf("%8d %10llu %8.0f %8.2f %+8.2f %8.2f %9.0f %9.0f %12.1f\n", sample.stages,
                  static_cast<unsigned long long>(runtime.GetTime().frameCount),
                  runtime.GetTime().time, sample.rssMb, sample.rssMb - samples.front().rssMb,
                  sample.heapMb, sample.framesPerSecond, sample.framesPerCpuSecond,
                  static_cast<double>(allocations - windowAllocations) / windowFrames);
      std::fflush(stdout);
      windowStart = now;
      windowCpu = cpu;
      windowFrames = 0;
      windowAllocations = allocations;
      nextSample += kStagesPerSample;
    }
    if (longshot::RunIsOver(options, *session)) break;
  }
  const double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  const int completed = static_cast<int>(analytics.SentCount(engine::ProgressionStatus::Complete));
  longshot::EndGame(*session);
  session.reset();
  engine::Log::RemoveSink(sink);
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);

  std::printf("\n%d stages in %.0f s of wall time; %ld warnings and errors logged\n", completed,
              wallSeconds, problems);
  if (samples.size() >= 2) {
    // The first hundred stages load every kind of stage once; growth is judged after them.
    double rssLow = samples.front().rssMb, rssHigh = rssLow;
    double heapLow = samples.front().heapMb, heapHigh = heapLow;
    double fpsLow = samples.front().framesPerSecond, fpsHigh = fpsLow;
    double cpuLow = samples.front().framesPerCpuSecond, cpuHigh = cpuLow;
    for (const auto& s : samples) {
      rssLow = std::min(rssLow, s.rssMb);
      rssHigh = std::max(rssHigh, s.rssMb);
      heapLow = std::min(heapLow, s.heapMb);
      heapHigh = std::max(heapHigh, s.heapMb);
      fpsLow = std::min(fpsLow, s.framesPerSecond);
      fpsHigh = std::max(fpsHigh, s.framesPerSecond);
      cpuLow = std::min(cpuLow, s.framesPerCpuSecond);
      cpuHigh = std::max(cpuHigh, s.framesPerCpuSecond);
    }
    std::printf(
        "from stage %d on: resident %.1f to %.1f MB (spread %.2f MB), heap in use %.2f to "
        "%.2f MB\n",
        samples.front().stages, rssLow, rssHigh, rssHigh - rssLow, heapLow, heapHigh);
    std::printf(
        "frames per second over each %d stages: %.0f to %.0f of wall time, %.0f to %.0f "
        "of CPU time\n",
        kStagesPerSample, fpsLow, fpsHigh, cpuLow, cpuHigh);
  }
  return completed >= stages ? 0 : 1;
}

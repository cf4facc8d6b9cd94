/*
 * Checks the exact text Log writes to standard error, by pointing descriptor 2 at a temporary file
 * while a callback runs.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace engine {
namespace {

// What Log prints on standard error while `write` runs.
std::string Printed(void (*write)()) {
  // Text still buffered must leave before the descriptor changes, or it would land in the sink.
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* sink = std::tmpfile();
  dup2(fileno(sink), 2);
  write();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string out;
  std::rewind(sink);
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, sink)) > 0) out.append(buffer, n);
  std::fclose(sink);
  return out;
}

TEST(Log, ALineIsPrintedWholeWhateverBytesItHolds) {
  const std::string printed = Printed([] {
    // The explicit length of 22 keeps the text after the zero byte, which prints as a blank.
    Log::Warning(std::string("showing \"Bad\0Name\" (x)", 22));
    Log::Info("next");
  });
  EXPECT_EQ(printed, "[warning] showing \"Bad Name\" (x)\n[info] next\n");
}

}  // namespace
}  // namespace engine

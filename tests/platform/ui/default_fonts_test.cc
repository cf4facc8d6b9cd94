// The build list's fonts are read only from the content folder or the system font
// folders, and only when they are regular files of a sane size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/scene/resources.h"
#include "platform/ui/font.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_system.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Writes a build.json that names eight paths to refuse and two to accept, then checks that exactly
// two faces load and that the refused names show up in warnings.
TEST(DefaultFontPaths, OnlyRegularFilesInTheContentOrSystemFontFolders) {
  const fs::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::error_code ec;
  // This font is also the source of the copy, so without it there is nothing to accept.
  if (!fs::is_regular_file(system, ec)) GTEST_SKIP() << "needs " << system;
  const fs::path root = fs::temp_directory_path() / ("ui-font-paths-" + std::to_string(::getpid()));
  fs::create_directories(root / "resources");
  fs::copy_file(system, root / "Copy.ttf", fs::copy_options::overwrite_existing);
  std::ofstream(root / "Huge.ttf").close();
  fs::resize_file(root / "Huge.ttf", kMaxFontFileBytes + 1);  // sparse: no disk used
  // Opening a pipe for reading normally blocks until there is a writer, so a loader that opened it
  // before checking its type would hang the test.
  ASSERT_EQ(::mkfifo((root / "Pipe.ttf").c_str(), 0600), 0);
  // The entries fail for different reasons, among them a device, a regular file outside the font
  // folders, a path that starts in a font folder but climbs out to /etc/passwd, a directory, and a
  // file one byte over the limit.
  const std::string refused[] = {"/dev/zero",
                                 "/etc/passwd",
                                 "/usr/share/fonts/../../../etc/passwd",
                                 "/usr/share/fonts",
                                 "../outside/Font",
                                 (root / "Huge.ttf").string(),
                                 (root / "Pipe.ttf").string(),
                                 (root / ".." / "x.ttf").string()};
  {
    // The enclosing block closes the stream, so the whole list is written out before the runtime
    // reads it.
    std::ofstream list(root / "build.json");
    list << R"({"scenes": [], "fonts": [)";
    for (const auto& name : refused) list << '"' << name << "\", ";
    list << '"' << system.string() << "\", \"" << (root / "Copy.ttf").string() << "\"]}";
  }
  {
    RuntimeOptions o;
    o.contentDir = root;
    o.clock = std::make_shared<ManualClock>(0.1);
    Runtime rt(std::move(o));
    RegisterUiComponents(rt.Types());
    RegisterUiResources(rt);
    // Must exist before DefaultFonts is called, or the warnings logged by that call would be
    // missed.
    LogCapture log;
    const auto& faces = UiSystem::Of(rt).DefaultFonts();
    EXPECT_EQ(faces.size(), 2u) << "the system font and the copy in the content folder";
    for (const auto& name : refused)
      EXPECT_TRUE(log.Contains(name, LogLevel::Warning))
          << name << ": got " << ::testing::PrintToString(log.Texts(LogLevel::Info));
  }
  fs::remove_all(root, ec);
}

// Covers two other ways in: a resource loaded by name and a direct LoadFontFile call. Both give
// null and log an error, where the build list logs a warning.
TEST(DefaultFontPaths, FontFilesOfTheResourcesAreCheckedToo) {
  const fs::path root = fs::temp_directory_path() / ("ui-font-files-" + std::to_string(::getpid()));
  fs::create_directories(root / "Fonts");
  std::ofstream(root / "Fonts" / "Huge.ttf").close();
  fs::resize_file(root / "Fonts" / "Huge.ttf", kMaxFontFileBytes + 1);
  {
    RuntimeOptions o;
    o.contentDir = root;
    o.clock = std::make_shared<ManualClock>(0.1);
    Runtime rt(std::move(o));
    RegisterUiResources(rt);
    rt.GetResources().SetRoot(root);
    LogCapture log;
    EXPECT_EQ(rt.GetResources().Load<Font>("Fonts/Huge"), nullptr);
    EXPECT_TRUE(log.Contains("Huge.ttf", LogLevel::Error));
    EXPECT_EQ(LoadFontFile(rt, "/dev/zero", "zero"), nullptr);
    EXPECT_TRUE(log.Contains("/dev/zero is not a regular file", LogLevel::Error));
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace engine::test

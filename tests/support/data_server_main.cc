// longshot_test_data_server: a publisher's data server on 127.0.0.1 for the end-to-end
// tests and the README's pictures. It serves a folder (text files with "{ROOT}" read
// as the server's own address), can write a demo folder of house-ad files first, and
// runs one program while it serves, with "{URL}" in its arguments read as the server's
// address; it stops when the program ends, or after --seconds, whichever comes first.
//
//   longshot_test_data_server --write-demo DIR
//   longshot_test_data_server --folder DIR [--fault PATH=FAULT]... [--seconds S] -- PROGRAM ARGS...
//
// FAULT is none, 404, 500, slow, empty, truncated or redirect. The exit status is the
// program's; 2 for a bad command line, 3 when the program outlived --seconds.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/texture.h"
#include "platform/video/video_writer.h"
#include "support/test_data_server.h"

// POSIX leaves this declaration to the program. It is handed to the child so that it inherits this
// process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Both paths are relative to the served folder and become the URL paths too.
constexpr const char* kVersionFile = "controller/house_ad_version.txt";
constexpr const char* kDataFile = "controller/house_ad_data.txt";

// Creates missing parent folders first. Binary mode keeps tabs and line ends exactly as given.
bool WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// A clip of a target rolling across a sunset, 160 x 90, two seconds.
bool WriteDemoClip(const fs::path& file) {
  constexpr int w = 160, h = 90, fps = 12, frames = 24;
  engine::VideoWriter writer;
  fs::create_directories(file.parent_path());
  if (!writer.Open(file, w, h, fps)) {
    std::cerr << "data server: " << writer.ErrorText() << "\n";
    return false;
  }
  for (int f = 0; f < frames; ++f) {
    std::vector<engine::Color32> pixels(static_cast<size_t>(w) * h);
    // The centre goes from x = 20 in frame 0 to 20 + 120 = 140 in frame 23; dividing by frames - 1
    // makes the last frame land exactly there. The float divisor keeps the steps from being cut to
    // whole numbers.
    const float cx = 20 + (w - 40) * f / float(frames - 1), cy = 40;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // t is 0 at the bottom row and 1 at the top, so the sky goes from orange (250, 140, 60) up
        // to violet (130, 80, 180).
        const float t = y / float(h - 1);  // rows bottom-up
        engine::Color32 c(static_cast<uint8_t>(250 - 120 * t), static_cast<uint8_t>(140 - 60 * t),
                          static_cast<uint8_t>(60 + 120 * t));
        const float d = std::hypot(x - cx, y - cy);
        // A red centre of radius 5 within a white disc of radius 14. The ground is painted last
        // and would cover it, but the disc stays above y = 26 and the ground ends below 18.
        if (d < 14) c = d < 5 ? engine::Color32(220, 30, 30) : engine::Color32(245, 245, 245);
        if (y < 18) c = engine::Color32(40, 90, 40);
        pixels[static_cast<size_t>(y) * w + x] = c;
      }
    }
    if (!writer.WriteFrame(pixels)) return false;
  }
  return writer.Close();
}

bool WriteDemo(const fs::path& dir) {
  // Tab-separated, with eight columns in the header. The game rows start with a tab because their
  // first column is empty, and the run of tabs after the package leaves three more empty; dropping
  // one would shift the video name into the wrong column. {ROOT} stays as text here, since the
  // address is known only when the folder is served.
  const std::string list =
      "videos\t{ROOT}/videos\n"
      "boost\tpackage\tstore link\tios package\tios store link\tvideo\tname\tcontents\n"
      "normal\n"
      "\tcom.longshotgames.rollball\t\t\t\trollball.mp4\tRoll Ball\tRoll to the flag\n"
      "\tcom.longshotgames.skyhunt\t\t\t\tskyhunt.mp4\tSky Hunt\tAim high\n";
  return WriteText(dir / kVersionFile, "26.12.20\tthe promoted games of 20 December\n") &&
         WriteText(dir / kDataFile, list) && WriteDemoClip(dir / "videos" / "rollball.mp4") &&
         WriteDemoClip(dir / "videos" / "skyhunt.mp4");
}

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The folder's text files with "{ROOT}" read as `root`; every other file as it is.
void ServeFolder(test_server::DataServer& server, const fs::path& dir, const std::string& root) {
  server.ServeFolder(dir);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The key is the path below the folder with forward slashes, such as
    // /controller/house_ad_data.txt. The text is read and filled in once, at this call.
    server.Put("/" + fs::relative(entry.path(), dir).generic_string(),
               Replace(text, "{ROOT}", root));
  }
}

// Answers the exit status for a bad command line, so main can return the call directly.
int Usage(const std::string& why) {
  std::cerr << "longshot_test_data_server: " << why << "\n"
            << "usage: longshot_test_data_server --write-demo DIR\n"
            << "       longshot_test_data_server --folder DIR [--fault PATH=FAULT]... "
               "[--seconds S] -- PROGRAM ARGS...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path folder;
  double seconds = 120;
  std::vector<std::pair<std::string, test_server::Fault>> faults;
  std::vector<std::string> program;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps i onto the option's value, so the loop does not read it as an option itself. Answers
    // null when the option is the last argument.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--write-demo") {
      const std::string* dir = value();
      if (dir == nullptr) return Usage("--write-demo needs a folder");
      // Acts at once and ends the program; arguments after the folder are not looked at.
      return WriteDemo(*dir) ? 0 : 1;
    } else if (a == "--folder") {
      const std::string* dir = value();
      if (dir == nullptr) return Usage("--folder needs a folder");
      folder = *dir;
    } else if (a == "--seconds") {
      const std::string* s = value();
      // atof gives 0 for text that is not a number, so "abc" is refused along with 0 and negative
      // times.
      if (s == nullptr || (seconds = std::atof(s->c_str())) <= 0)
        return Usage("--seconds needs a number of seconds");
    } else if (a == "--fault") {
      const std::string* f = value();
      // Split at the first '=': "/a.txt=404" gives the path "/a.txt" and the fault name "404". A
      // missing value, a missing '=' and an unknown name all end in the same usage message.
      const size_t eq = f != nullptr ? f->find('=') : std::string::npos;
      auto fault =
          eq != std::string::npos ? test_server::FaultNamed(f->substr(eq + 1)) : std::nullopt;
      if (!fault) return Usage("--fault needs PATH=FAULT");
      faults.emplace_back(f->substr(0, eq), *fault);
    } else if (a == "--") {
      // The rest belongs to the program, even words that look like this tool's options.
      program.assign(args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else {
      return Usage("unknown option \"" + a + "\"");
    }
  }
  if (folder.empty() || !fs::is_directory(folder))
    return Usage("--folder needs an existing folder");
  if (program.empty()) return Usage("no program to run after --");

  test_server::DataServer server;
  // Must come before the folder is served and the arguments are filled in, because both need the
  // address with its port.
  if (!server.Start()) {
    std::cerr << "data server: cannot listen on 127.0.0.1\n";
    return 1;
  }
  ServeFolder(server, folder, server.Url());
  for (const auto& [path, fault] : faults) server.SetFault(path, fault);
  std::cerr << "data server: serving " << folder << " at " << server.Url() << "\n";

  std::vector<std::string> expanded;
  for (const std::string& a : program) expanded.push_back(Replace(a, "{URL}", server.Url()));
  std::vector<char*> childArgs;
  // These pointers lead into the strings of `expanded`, which must stay unchanged until the spawn.
  // The array has to end with a null pointer.
  for (std::string& a : expanded) childArgs.push_back(a.data());
  childArgs.push_back(nullptr);
  pid_t child = 0;
  // The p variant looks the program up in PATH when its name has no slash.
  if (posix_spawnp(&child, childArgs[0], nullptr, nullptr, childArgs.data(), environ) != 0) {
    std::cerr << "data server: cannot start " << expanded[0] << "\n";
    return 1;
  }
  // A steady clock, so a change of the system time neither shortens nor stretches the limit.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    // WNOHANG answers 0 while the child runs. Asking before the time check lets a program that has
    // just finished keep its own status.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > until) {
      std::cerr << "data server: " << expanded[0] << " still runs after " << seconds
                << " s; stopping it\n";
      kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait is short; it collects the dead child.
      waitpid(child, &status, 0);
      server.Stop();
      return 3;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::cerr << "data server: " << server.TotalRequests() << " requests served\n";
  server.Stop();
  // A program ended by a signal has no exit status of its own and is reported as 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

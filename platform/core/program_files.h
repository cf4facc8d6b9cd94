// Where the running program finds the files it ships with: the content folder and the
// modules it loads. Found from the program's own place (/proc/self/exe), never from a
// path compiled in, so a built or installed tree can be moved as a whole:
//   installed   PREFIX/bin/longshot, PREFIX/share/longshot/content,
//               PREFIX/lib/longshot/libengine_video_ffmpeg.so
//   build tree  build/longshot, build/content (a link the build makes to the source's
//               content), build/libengine_video_ffmpeg.so
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace engine {

// The folder of the running program; empty when the system cannot tell it.
std::filesystem::path ProgramFolder();

// The content folder beside the program: the installed one, then the build tree's; the
// relative "content" (the working folder's) when neither is there.
std::filesystem::path DefaultContentDir();

// Where a module file of the program may be, in the order to try: beside the program,
// then in the installed tree's module folder.
std::vector<std::filesystem::path> ModuleCandidates(std::string_view file);

}  // namespace engine

#!/usr/bin/env python3
"""Writes a starter game on the kit into games/NAME/ and adds its line to games/games.txt.

    tools/new_game.py NAME              # games/NAME/, then: cmake --build build; build/longshot --game NAME
    tools/new_game.py NAME --out DIR    # the game's folder written to DIR only; games.txt untouched
    tools/new_game.py NAME --check DIR  # exit 1, naming the files, unless DIR is what NAME writes

The starter is one round of taps: a button to tap five times a round. It carries the kit's
root (the logo, the quit dialog on the back key, the buttons' click and press), its own
identity in content/build.json (product NAME capitalised, its own data folder), one test
(test.cmake, run by CTest as game.NAME) and a bot that wins its rounds. The game's content
is written by its own writer, content.py, which the game keeps and edits from then on.
"""

import argparse
import filecmp
import os
import re
import string
import subprocess
import sys
import tempfile

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# Names a game's namespace may not take: the kit's, the engine's, the programs' and C++'s own.
TAKEN = {"kit", "engine", "longshot", "std", "tmpl", "sniper", "games", "test", "tests",
         "and", "auto", "bool", "break", "case", "catch", "char", "class", "const", "default",
         "delete", "do", "double", "else", "enum", "export", "extern", "false", "float", "for",
         "friend", "goto", "if", "inline", "int", "long", "namespace", "new", "not", "operator",
         "or", "private", "protected", "public", "register", "return", "short", "signed",
         "sizeof", "static", "struct", "switch", "template", "this", "throw", "true", "try",
         "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
         "while", "xor"}

TAPPER_H = """\
// Tapper: the game's one round. Each tap of its button counts; `tapsToWin` taps win
// the round, and the next one starts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace $name {

class Tapper : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> label;
  int tapsToWin = 5;

  int Taps() const { return taps_; }
  int RoundsWon() const { return roundsWon_; }

  // The button's onClick (the content binds it).
  void Tap();

  void Fields(engine::FieldVisitor& visit) override;
  void OnEnable() override;

 private:
  void Show();

  int taps_ = 0;
  int roundsWon_ = 0;
};

}  // namespace $name
"""

TAPPER_CC = """\
#include "games/$name/tapper.h"

#include <string>

#include "platform/core/log.h"

namespace $name {

void Tapper::Fields(engine::FieldVisitor& visit) {
  visit("button", button);
  visit("label", label);
  visit("tapsToWin", tapsToWin);
}

void Tapper::OnEnable() {
  Show();
}

void Tapper::Tap() {
  if (++taps_ < tapsToWin) {
    Show();
    return;
  }
  taps_ = 0;
  ++roundsWon_;
  engine::Log::Info("$name: won round " + std::to_string(roundsWon_));
  Show();
}

void Tapper::Show() {
  if (engine::Text* text = label.Get())
    text->SetText("ROUND " + std::to_string(roundsWon_ + 1) + ": " + std::to_string(taps_) + " / " +
                  std::to_string(tapsToWin));
}

}  // namespace $name
"""

BOT_H = """\
// Bot: the game's built-in player. Once the button can be reached (the logo gone) it
// taps it through the real input path, one press and release every few frames.
#pragma once

#include <optional>
#include <string>

#include "kit/game/game_entry.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace $name {

class Tapper;

class Bot : public kit::GameBot {
 public:
  explicit Bot(engine::Runtime& runtime) : runtime_(runtime) {}

  // Only "perfect": it taps as fast as a player could.
  bool Configure(const std::string& strategy, std::optional<uint64_t> seed,
                 std::string& error) override;
  bool IsConfigured() const override { return configured_; }
  bool RoundsDone(engine::Runtime& runtime, int rounds) override;
  std::string Summary() const override;

  void ReadInput(engine::Runtime& runtime) override;

 private:
  Tapper* FindTapper();

  engine::Runtime& runtime_;
  bool configured_ = false;
  engine::Ref<Tapper> tapper_;
  bool pressed_ = false;
  engine::Vec2 point_{0, 0};
  int frames_ = 0;
};

}  // namespace $name
"""

BOT_CC = """\
#include "games/$name/bot.h"

#include <string>

#include "games/$name/tapper.h"
#include "kit/game/tap_point.h"
#include "platform/core/entity.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"

namespace $name {
namespace {

// Frames between one press or release and the next.
constexpr int kTapFrames = 3;

}  // namespace

bool Bot::Configure(const std::string& strategy, std::optional<uint64_t>, std::string& error) {
  if (strategy != "perfect") {
    error = "the $name bot plays only \\"perfect\\"";
    return false;
  }
  configured_ = true;
  return true;
}

bool Bot::RoundsDone(engine::Runtime&, int rounds) {
  Tapper* tapper = FindTapper();
  return tapper != nullptr && tapper->RoundsWon() >= rounds;
}

std::string Bot::Summary() const {
  const Tapper* tapper = tapper_.Get();
  return "the bot won " + std::to_string(tapper != nullptr ? tapper->RoundsWon() : 0) + " rounds";
}

Tapper* Bot::FindTapper() {
  if (Tapper* tapper = tapper_.Get()) return tapper;
  auto& scenes = runtime_.Scenes();
  for (int i = 0; i < scenes.SceneCount(); ++i)
    for (engine::Entity* root : scenes.GetSceneAt(i).GetRootEntities())
      if (Tapper* tapper = root->GetComponentInChildren<Tapper>()) {
        tapper_.Reset(tapper);
        return tapper;
      }
  return nullptr;
}

void Bot::ReadInput(engine::Runtime&) {
  if (!configured_ || ++frames_ < kTapFrames) return;
  frames_ = 0;
  auto& input = runtime_.Service<engine::Input>();
  if (pressed_) {
    input.ReleaseMouse(0, point_);
    pressed_ = false;
    return;
  }
  Tapper* tapper = FindTapper();
  if (tapper == nullptr) return;
  std::optional<engine::Vec2> point = kit::TapPoint(runtime_, tapper->button.Get());
  if (!point) return;
  point_ = *point;
  input.MoveMouse(point_);
  input.PressMouse(0, point_);
  pressed_ = true;
}

}  // namespace $name
"""

GAME_CC = """\
// The game's entry: what --game $name runs (games/games.txt lists it).
#include "games/$name/bot.h"
#include "games/$name/tapper.h"
#include "kit/game/game_entry.h"
#include "platform/core/registry.h"
#include "platform/input/input.h"

namespace $name {
namespace {

void RegisterTypes(engine::Runtime& runtime) {
  kit::RegisterKit(runtime);
  runtime.Types().Register<Tapper>("Tapper");
  runtime.Methods().Register<&Tapper::Tap>("Tapper.Tap");
  runtime.Service<engine::Input>();
}

kit::GameBot& MakeBot(engine::Runtime& runtime) {
  return runtime.Service<Bot>();
}

}  // namespace

const kit::GameEntry& Game() {
  static const kit::GameEntry entry = [] {
    kit::GameEntry game;
    game.name = "$name";
    game.description = "$Product: tap the button, five taps a round";
    game.contentFolder = "games/$name/content";
    game.registerTypes = &RegisterTypes;
    game.bot = &MakeBot;
    return game;
  }();
  return entry;
}

}  // namespace $name
"""

CONTENT_PY = '''\
#!/usr/bin/env python3
"""Writes the $name game's content into games/$name/content/ (or the folder given):
its identity, its layers and its one scene. The output is identical on every run.

    games/$name/content.py
"""

import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

from content_lib import (SYSTEM_FONTS, ContentFolder, bind, box, button, comp,  # noqa: E402
                         entity, ref, stretch, text, ui)

OUT = ContentFolder(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                    os.path.join(HERE, "content")))
DARK = [0.12, 0.12, 0.16, 1]
WHITE = [1, 1, 1, 1]


def canvas():
    return entity("Canvas", [
        comp("Canvas"),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1080, 1920],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("Tapper", button=ref("Canvas/Tap"), label=ref("Canvas/Count"), tapsToWin=5),
    ], [
        ui("Title", box([0.5, 0.5], [0, 600], [1000, 200]), [text("$Product".upper(), 110,
                                                                   color=WHITE)]),
        ui("Count", box([0.5, 0.5], [0, 300], [1000, 140]), [text("", 72, color=WHITE)]),
        button("Tap", box([0.5, 0.5], [0, -300], [560, 200]), "Kit/Button",
               [text("TAP", 84, color=DARK)], color=[1, 0.8, 0.25, 1],
               on_click=bind("Canvas", "Tapper.Tap"), components=[comp("UIButtonAnimation")]),
    ], layer="UI",
        rect={"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "size": [1080, 1920]})


def main():
    # The game's identity: its name on the logo, the quit dialog and the window, and the
    # folder of its own settings and caches.
    OUT.write_json("build.json", {"product": "$Product", "dataFolder": "$name",
                                  "scenes": ["Main"], "fonts": SYSTEM_FONTS})
    OUT.write_json("layers.json", {"layers": {"Default": 0, "UI": 5},
                                   "tags": ["Untagged", "MainCamera"]})
    camera = entity("Camera", [comp("Camera", clearFlags="SolidColor",
                                    backgroundColor=[0.2, 0.3, 0.45, 1])], tag="MainCamera")
    # The kit's root: the logo, the common dialogs with the quit dialog on the back key,
    # the buttons' click.
    kit_root = {"template": "Prefabs/Kit/GameManager", "name": "GameManager"}
    OUT.write_json("scenes/Main.scene.json", {"entities": [
        entity("EventSystem", [comp("EventSystem")]), kit_root, camera, canvas()]})


if __name__ == "__main__":
    main()
'''

TEST_CMAKE = """\
# The $name game's test (CTest runs it as game.$name): its bot wins two rounds headless,
# and the run ends with exit status 0.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "$${WORK}")
execute_process(COMMAND "$${LONGSHOT}" --game $name --headless --data-dir "$${WORK}"
                        --bot perfect --stages 2 --max-seconds 60
                RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run failed ($${status}):\\n$${err}")
endif()
if(NOT err MATCHES "$name: won round 2")
  message(FATAL_ERROR "the bot did not win two rounds:\\n$${err}")
endif()
message(STATUS "the $name bot won two rounds")
"""

FILES = {
    "tapper.h": TAPPER_H,
    "tapper.cc": TAPPER_CC,
    "bot.h": BOT_H,
    "bot.cc": BOT_CC,
    "game.cc": GAME_CC,
    "content.py": CONTENT_PY,
    "test.cmake": TEST_CMAKE,
}


def fail(message):
    print("new_game.py: " + message, file=sys.stderr)
    sys.exit(1)


def check_name(name):
    if not re.fullmatch(r"[a-z][a-z0-9_]*", name):
        fail('"%s" is not a game name: lower-case letters, digits and _, a letter first' % name)
    if len(name) > 24:
        fail('"%s" is too long for a game name: 24 characters at most' % name)
    if name in TAKEN:
        fail('"%s" is taken (by the kit, the engine or C++)' % name)


def write_game(name, folder):
    """The game's files into `folder` (made; it must not hold a game already), then its content."""
    if os.path.exists(os.path.join(folder, "game.cc")):
        fail("%s already holds a game" % folder)
    os.makedirs(folder, exist_ok=True)
    values = {"name": name, "Product": name.capitalize()}
    for rel, body in FILES.items():
        with open(os.path.join(folder, rel), "w", newline="\n") as f:
            f.write(string.Template(body).substitute(values))
    os.chmod(os.path.join(folder, "content.py"), 0o755)
    # The writer finds the shared content library beside this tool, wherever it is written.
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(__file__)))
    subprocess.run([sys.executable, "-B", os.path.join(folder, "content.py"),
                    os.path.join(folder, "content")], check=True, env=env)


def files_below(folder):
    found = set()
    for base, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if d != "__pycache__"]
        for n in names:
            found.add(os.path.relpath(os.path.join(base, n), folder))
    return found


def check(name, folder):
    with tempfile.TemporaryDirectory() as work:
        fresh = os.path.join(work, name)
        write_game(name, fresh)
        kept, written = files_below(folder), files_below(fresh)
        problems = ["missing: " + p for p in sorted(written - kept)]
        problems += ["not written by the generator: " + p for p in sorted(kept - written)]
        problems += ["differs: " + p for p in sorted(kept & written)
                     if not filecmp.cmp(os.path.join(folder, p), os.path.join(fresh, p),
                                        shallow=False)]
    if problems:
        print("new_game.py: %s is not what tools/new_game.py %s writes:\n  %s"
              % (folder, name, "\n  ".join(problems)), file=sys.stderr)
        sys.exit(1)
    print("new_game.py: %s is what tools/new_game.py %s writes" % (folder, name))


def add_to_table(name):
    table = os.path.join(REPO, "games", "games.txt")
    with open(table) as f:
        lines = f.read().splitlines()
    if name in (line.strip() for line in lines):
        fail("games/games.txt lists %s already" % name)
    with open(table, "a", newline="\n") as f:
        f.write(name + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("name")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--out", help="write the game's folder here; games.txt stays as it is")
    where.add_argument("--check", help="compare this folder with what NAME writes")
    args = parser.parse_args()
    check_name(args.name)
    if args.check:
        check(args.name, os.path.abspath(args.check))
        return
    if args.out:
        write_game(args.name, os.path.abspath(args.out))
        return
    folder = os.path.join(REPO, "games", args.name)
    write_game(args.name, folder)
    add_to_table(args.name)
    print("new_game.py: wrote games/%s and its line in games/games.txt; build, then run "
          "build/longshot --game %s" % (args.name, args.name))


if __name__ == "__main__":
    main()

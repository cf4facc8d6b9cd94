/*
 * Exercises the scene helpers of LibraryBase, which address a scene by SceneLevel value, by name
 * or by Scene handle. A load only begins in the call; one rt->Step() completes it and runs the
 * callback, so the tests assert once before the step and again after it. Callbacks land in
 * Recorder::calls, where wParam and lParam show which arguments reached them.
 */
#include <gtest/gtest.h>

#include "framework/library.h"
#include "framework_fixture.h"
#include "platform/core/log.h"

using namespace sniper;

namespace framework_test {
namespace {

using engine::Scene;
using engine::Value;

class LibrarySceneTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    MakeRoot();
    rec = MakeRecorder();
  }
  Recorder* rec = nullptr;
};

TEST_F(LibrarySceneTest, LoadCallsBackWithTheSceneOnceItHasLoaded) {
  EXPECT_TRUE(LibraryBase::LoadScene(SceneLevel::MainUI, rec->A()));
  // A handle is already valid while its scene loads, but IsScene answers false until the load is
  // complete.
  Scene loading = LibraryBase::GetScene(SceneLevel::MainUI);
  EXPECT_TRUE(loading.IsValid());
  EXPECT_FALSE(loading.IsLoaded());
  EXPECT_FALSE(LibraryBase::IsScene(SceneLevel::MainUI));
  EXPECT_EQ(Recorder::Take(), "");
  rt->Step();
  ASSERT_EQ(Recorder::calls.size(), 1u);
  // With no arguments of its own, the callback gets the loaded scene in wParam. As gives null for
  // another type, so that is asserted before the dereference.
  const Scene* got = Recorder::calls[0].wParam.As<Scene>();
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(*got == loading);
  EXPECT_TRUE(got->IsLoaded());
  EXPECT_TRUE(LibraryBase::IsScene("Interface"));
}

TEST_F(LibrarySceneTest, LoadOfAnOpenSceneCallsBackAtOnce) {
  LibraryBase::LoadScene("Main");
  rt->Step();
  Scene main = LibraryBase::GetScene(SceneLevel::Main);
  ASSERT_TRUE(main.IsLoaded());

  EXPECT_FALSE(LibraryBase::LoadScene(SceneLevel::Main));  // no callback: nothing to do
  EXPECT_TRUE(LibraryBase::LoadScene(SceneLevel::Main, rec->A()));
  ASSERT_EQ(Recorder::calls.size(), 1u);
  EXPECT_TRUE(*Recorder::calls[0].wParam.As<Scene>() == main);
  EXPECT_TRUE(Recorder::calls[0].lParam.IsEmpty());

  Value own = Value::Box(3);
  // A caller's own argument takes the place of the scene in wParam, and it arrives as the same
  // instance.
  EXPECT_TRUE(LibraryBase::LoadScene("Main", rec->B(), own));
  ASSERT_EQ(Recorder::calls.size(), 2u);
  EXPECT_TRUE(Recorder::calls[1].wParam.SameAs(own));
}

TEST_F(LibrarySceneTest, UnloadCallsBackUnchangedArgumentsOnlyForALoadedScene) {
  // Neither call may reach the recorder: Tutorial is not open yet and a default Scene stands for
  // none. The count of one further down covers both.
  LibraryBase::UnloadScene(SceneLevel::Tutorial, rec->A());
  LibraryBase::UnloadScene(Scene(), rec->A());
  LibraryBase::LoadScene(SceneLevel::Tutorial);
  rt->Step();
  Scene tutorial = LibraryBase::GetScene(SceneLevel::Tutorial);
  ASSERT_TRUE(tutorial.IsLoaded());
  LibraryBase::UnloadScene(tutorial, rec->B());
  EXPECT_FALSE(LibraryBase::IsScene(SceneLevel::Tutorial));  // leaves the open list at once
  rt->Run(2);
  EXPECT_EQ(Recorder::calls.size(), 1u);
  EXPECT_EQ(Recorder::calls[0].name, "B");
  EXPECT_TRUE(Recorder::calls[0].wParam.IsEmpty());
  // The old handle still knows its build index after the unload.
  EXPECT_EQ(tutorial.GetBuildIndex(), 3);
}

TEST_F(LibrarySceneTest, LookupsAndBadNames) {
  EXPECT_FALSE(
      LibraryBase::GetScene("").IsValid());  // not the untitled scene of code-made entities
  EXPECT_FALSE(LibraryBase::IsScene(""));
  EXPECT_FALSE(LibraryBase::LoadScene("", rec->A()));
  engine::LogCapture quiet;
  EXPECT_FALSE(LibraryBase::LoadScene("Nowhere", rec->A()));
  EXPECT_FALSE(LibraryBase::LoadScene(99, rec->A()));
  // The step gives a wrongly queued callback the chance to show up.
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "");
}

TEST_F(LibrarySceneTest, ActivateOnlyLoadedScenesAlsoThroughTheCallbackForm) {
  LibraryBase::LoadScene(SceneLevel::Stage);
  LibraryBase::LoadScene(SceneLevel::Tutorial);
  auto& scenes = rt->Scenes();
  LibraryBase::ActiveScene(LibraryBase::GetScene(SceneLevel::Stage));  // still loading
  EXPECT_FALSE(scenes.GetActiveScene() == LibraryBase::GetScene(SceneLevel::Stage));
  rt->Step();
  LibraryBase::ActiveScene(LibraryBase::GetScene(SceneLevel::Stage));
  EXPECT_EQ(scenes.GetActiveScene().GetName(), "Stage1");
  // The callback form takes a boxed level or a boxed scene as its first argument, and falls to a
  // name in the second when the first is empty.
  LibraryBase::funcActiveScene(Value::Box(SceneLevel::Tutorial), {});
  EXPECT_EQ(scenes.GetActiveScene().GetName(), "Tutorial");
  LibraryBase::funcActiveScene(Value::Box(LibraryBase::GetScene("Stage1")), {});
  EXPECT_EQ(scenes.GetActiveScene().GetName(), "Stage1");
  LibraryBase::funcActiveScene(Value(), Value::Box(std::string("Tutorial")));
  EXPECT_EQ(scenes.GetActiveScene().GetName(), "Tutorial");
}

}  // namespace
}  // namespace framework_test

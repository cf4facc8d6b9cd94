// The framework sound service, its facade and the small sound components, on a
// headless runtime with a recording audio system.
#include <gtest/gtest.h>

#include "framework/application_behaviour.h"
#include "framework/bgsound_behaviour.h"
#include "framework/c_sound.h"
#include "framework/message_queue.h"
#include "framework/register_services.h"
#include "framework/sound.h"
#include "framework/sound_component.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/register.h"
#include "platform/core/log.h"
#include "platform/register_engine.h"
#include "platform/scene/resources.h"
#include "support/probe.h"

using namespace sniper;

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Entity;

// Each test gets its own runtime, whose audio system notes plays as events that Events() returns,
// so volume, clip and count can be checked without a device. A request goes from the Sound facade
// through the application root to its CSound, and a delayed one waits in the root's message queue
// first. Tests that need this path call MakeRoot; the others use a component directly or check
// what happens without a root. SoundComponent also plays through the service, while
// BgsoundBehaviour drives an AudioSource of its own.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Frames of 0.125 s are exact in binary, so a delay of 0.5 s is used up in exactly four of
    // them.
    clock = std::make_shared<engine::ManualClock>(0.125);
    engine::RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/framework";
    o.clock = clock;
    o.readBuildList = false;
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    engine::RegisterAudioComponents(rt->Types());
    engine::RegisterAudioResources(*rt);
    RegisterFrameworkServices(rt->Types());
    death = rt->GetResources().Load<AudioClip>("Sounds/Death");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the clip
    // without checking it.
    ASSERT_TRUE(death);
  }
  void TearDown() override {
    rt.reset();
    // This is static and outlives the fixture, so it is cleared to keep one test's root from
    // reaching the next.
    ApplicationBehaviourBase::This.Reset();
  }

  // The application root with its queue and sound service, as the "Application" template holds
  // them.
  void MakeRoot() {
    Entity* root = Entity::Create("Application");
    // The root stays inactive while it is put together, so that it wakes with its queue and sound
    // service already in place and can find them.
    root->SetActive(false);
    root->AddComponent<ApplicationBehaviour>();
    root->AddComponent<AudioSource>();
    root->AddComponent<CMessageQueue>();
    sound = root->AddComponent<CSound>();
    root->SetActive(true);
    ASSERT_TRUE(ApplicationBehaviourBase::IsStartup());
    ASSERT_EQ(ApplicationBehaviourBase::This->Sound.Get(), sound);
    rt->Step();
    // Tests count events from zero, so whatever the first frame played is dropped.
    Audio().ClearEvents();
  }
  engine::AudioSystem& Audio() { return rt->Service<engine::AudioSystem>(); }
  const std::vector<engine::PlayEvent>& Events() { return Audio().Events(); }
  // The stored flag is inverted: 1 means muted and 0 means on.
  void SetSound(bool on) { rt->Settings().SetInt("NotSound", on ? 0 : 1); }

  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Runtime> rt;
  std::shared_ptr<AudioClip> death;
  CSound* sound = nullptr;
};

TEST_F(SoundTest, PlaysByPathAtHalfVolumeOnlyWhileTheSoundSettingIsOn) {
  MakeRoot();
  SetSound(false);
  Sound::ON("Sounds/Death");
  EXPECT_TRUE(Events().empty());

  SetSound(true);
  Sound::ON("Sounds/Death");
  Sound::ON("Sounds/Fail", 0.6f);
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[0].clip, "Death");
  EXPECT_FLOAT_EQ(Events()[0].volume, 0.5f);
  EXPECT_TRUE(Events()[0].oneShot);
  EXPECT_EQ(Events()[1].clip, "Fail");
  // The service plays at half the requested volume, so 0.6 comes out as 0.3 and the default of 1
  // as 0.5.
  EXPECT_FLOAT_EQ(Events()[1].volume, 0.3f);
  EXPECT_EQ(sound->m_audioSource->OneShotCount(), 2) << "one-shots overlap";
}

TEST_F(SoundTest, MissingClipsAndPathsPlayNothing) {
  MakeRoot();
  Sound::ON("");
  Sound::ON("Sounds/Nothing");
  Sound::ON(engine::Ref<AudioClip>());
  // The first argument must hold a clip; a boxed float is ignored.
  sound->funcON(engine::Value::Box(1.0f), {});
  EXPECT_TRUE(Events().empty());

  // A volume that is not a float falls back to 1.
  sound->funcON(engine::Value::Of(death.get()), engine::Value::Box(std::string("loud")));
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_FLOAT_EQ(Events()[0].volume, 0.5f);
}

TEST_F(SoundTest, WithoutTheApplicationRootTheFacadeDoesNothing) {
  // MakeRoot is left out on purpose, so there is no service for the facade to reach.
  Sound::ON(death);
  Sound::ON("Sounds/Death");
  EXPECT_TRUE(Events().empty());
}

TEST_F(SoundTest, ADelayedSoundPlaysHalfASecondOfGameTimeLater) {
  MakeRoot();
  Sound::ON(death, 1, 0.5f);
  // The delay falls to 0.375, 0.25, 0.125 and 0 over these four frames. The queue tests an entry
  // before counting it down, so the sound comes in the fifth.
  rt->Run(4);
  EXPECT_TRUE(Events().empty());
  rt->Step();
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_FLOAT_EQ(Events()[0].volume, 0.5f);

  // Game time: a stopped clock holds the sound back.
  rt->GetTime().timeScale = 0;
  Sound::ON(death, 1, 0.5f);
  // Twenty frames are 2.5 s of real time, well past the delay, and the count still stays at one.
  rt->Run(20);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(SoundTest, ADelayedSoundChecksTheSettingAgainWhenItFires) {
  MakeRoot();
  Sound::ON(death, 1, 0.5f);
  rt->Step();
  SetSound(false);
  rt->Run(6);
  EXPECT_TRUE(Events().empty());
  // The muted entry has been used up, so turning the setting on again later does not bring the
  // sound back.
  EXPECT_FALSE(MessageQueue::Is(engine::Callback::Of<&CSound::funcON>(sound)));
}

TEST_F(SoundTest, SoundBehaviourPlaysOnceAndResumesAfterPause) {
  Entity* player = Entity::Create("Player");
  // The music component picks its source when it wakes, so the player is activated only after the
  // children are complete.
  player->SetActive(false);
  auto* music = player->AddComponent<BgsoundBehaviour>();
  // This source comes first in the hierarchy, but its entity is inactive, so the search has to
  // pass over it.
  Entity* off = Entity::Create("Off", &player->GetTransform());
  off->SetActive(false);
  off->AddComponent<AudioSource>();
  Entity* speaker = Entity::Create("Speaker", &player->GetTransform());
  auto* source = speaker->AddComponent<AudioSource>();
  source->SetClip(death);
  source->SetLoop(true);
  // Otherwise activation could start the source by itself and add an event that Play did not
  // cause.
  source->SetPlayOnAwake(false);
  player->SetActive(true);
  ASSERT_EQ(music->m_audioSource.Get(), source) << "the first source on an active descendant";

  music->Play();
  music->Play();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(Events().size(), 1u) << "playing a playing source does not restart it";
  rt->Step();
  music->Pause();
  EXPECT_FALSE(source->IsPlaying());
  music->Play();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(Events().size(), 1u) << "a paused source resumes";
  // One frame of 0.125 s was played before the pause. A restart would have put the time back to 0.
  EXPECT_FLOAT_EQ(source->GetTime(), 0.125f);
}

TEST_F(SoundTest, SoundComponentPlaysItsClipEachTimeItIsEnabled) {
  MakeRoot();
  Entity* e = Entity::Create("Jingle");
  e->SetActive(false);
  auto* jingle = e->AddComponent<SoundComponent>();
  jingle->clip = death;
  jingle->PlayOnAwake = true;
  // The second component keeps the default PlayOnAwake and must stay silent, so activation yields
  // one event, not two.
  auto* silent = e->AddComponent<SoundComponent>();
  silent->clip = death;
  e->SetActive(true);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_FLOAT_EQ(Events()[0].volume, 0.5f);

  // Enabling the component again counts like waking up and plays the clip a second time.
  jingle->SetEnabled(false);
  jingle->SetEnabled(true);
  EXPECT_EQ(Events().size(), 2u);
}

}  // namespace

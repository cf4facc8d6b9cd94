/*
 * Runs the promotion panel as a chain: being enabled, or the end of a list load, calls Init, which
 * picks the hidden, loading or ad state. For the ad state ShowAd fills the panel from
 * HouseAdManager and starts a task that polls the video. While that task waits, the video hangs
 * outside the panel and videoDetached_ says so; success, giving up and disabling the panel all put
 * it back through ReattachVideo. storeLink, contentsIndex and haveToLoad carry over from one show
 * to the next.
 */
#include "kit/ui/house_ad_native.h"

#include "kit/services/house_ad_manager.h"
#include "kit/tasks/task_extensions.h"

#include <algorithm>
#include <cmath>
#include "platform/core/entity.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/device/device_info.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "platform/video/video_player.h"

namespace kit {

namespace {

constexpr float kPreparePoll = 0.2f;

void SetActive(const engine::Ref<engine::Entity>& entity, bool active) {
  if (engine::Entity* e = entity.Get()) e->SetActive(active);
}

bool ActiveInHierarchy(const engine::Ref<engine::Entity>& entity) {
  engine::Entity* e = entity.Get();
  return e != nullptr && e->IsActiveInHierarchy();
}

// Shows `name` on `label` as far as it fits the label's rectangle (its width, and as many
// lines as its height holds, at least one), cut with an ellipsis when it does not fit whole.
void ShowFitted(engine::Text& label, const std::string& name) {
  label.SetText(name);
  const engine::RectTransform* rect = label.GetRectTransform();
  if (rect == nullptr || rect->GetSize().x <= 0) return;
  const float size = static_cast<float>(label.GetEffectiveFontSize());
  const float wrap =
      label.GetHorizontalOverflow() == engine::HorizontalWrapMode::Wrap ? rect->GetSize().x : -1;
  const float advance = std::max(1.0f, label.LineAdvance(size));
  // The first line takes the line height and each further one the advance: a box 70 high with
  // height 30 and advance 20 holds floor(40 / 20) + 1 = 3 lines.
  const size_t lines = static_cast<size_t>(
      std::max(1.0f, std::floor((rect->GetSize().y - label.LineHeight(size)) / advance) + 1));
  // Measures the text the label holds at that moment, so a candidate has to be set on the label
  // before this is called.
  auto fits = [&] {
    const std::vector<engine::TextLine> laid = label.Layout(size, wrap);
    if (laid.size() > lines) return false;
    return wrap > 0 || laid.empty() || laid.front().width <= rect->GetSize().x;
  };
  if (fits()) return;
  // Cutting whole code points keeps a multi-byte UTF-8 character from being split.
  const std::u32string text = engine::DecodeUtf8(name);
  auto cut = [&](size_t kept) {
    label.SetText(engine::EncodeUtf8(std::u32string(text.substr(0, kept)) + U"\u2026"));
  };
  // The longest start that fits with its ellipsis.
  size_t low = 0, high = text.size();
  while (low < high) {
    // Rounding up makes the search end: with low 3 and high 4, rounding down would try 3 again and
    // never move on.
    const size_t mid = (low + high + 1) / 2;
    cut(mid);
    if (fits())
      low = mid;
    else
      high = mid - 1;
  }
  // The last try may have been one that did not fit, so the best length is set again; at 0 only
  // the ellipsis remains.
  cut(low);
}

}  // namespace

void HouseAdNative::Fields(engine::FieldVisitor& visit) {
  visit("ad", ad);
  visit("noAd", noAd);
  visit("button", button);
  visit("gameName", gameName);
  visit("video", video);
  visit("image", image);
  visit("loadingImage", loadingImage);
  visit("commingSoonText", commingSoonText);
  visit("storeLink", storeLink);
  visit("haveToLoad", haveToLoad);
  visit("contentsIndex", contentsIndex);
  visit("videoPrepareTimeout", videoPrepareTimeout);
}

void HouseAdNative::OnCreate() {
  // The video's place, scale and parent are noted before any task detaches it; ReattachVideo
  // restores from these.
  if (engine::VideoPlayer* v = video.Get()) {
    if (engine::RectTransform* rect = v->GetEntity().GetRectTransform())
      initVideoPos = rect->GetAnchoredPosition();
    initVideoScale = v->GetTransform().GetLocalScale().x;
    videoParent_ = v->GetTransform().GetParent();
  }
  if (engine::Button* b = button.Get())
    clickListener_ = b->onClick.AddListener([this] { OnClickButton(); });
  // Held until OnDestroy rather than OnDisable, so a list that arrives after the panel hid itself
  // can still bring it back.
  endActionListener_ = HouseAdManager::LoadNativeDataEndAction.AddListener([this] { Init(); });
}

void HouseAdNative::OnEnable() {
  if (!initializing_) Init();
}

void HouseAdNative::OnDisable() {
  // The task that would have put the video back ends with the panel.
  ReattachVideo();
  SetActive(loadingImage, false);
}

void HouseAdNative::OnDestroy() {
  HouseAdManager::LoadNativeDataEndAction.RemoveListener(endActionListener_);
  if (engine::Button* b = button.Get()) b->onClick.RemoveListener(clickListener_);
}

void HouseAdNative::Init() {
  // If activating the entity raises OnEnable within this call, the flag keeps it from starting a
  // second Init inside the first.
  initializing_ = true;
  GetEntity().SetActive(true);
  initializing_ = false;
  SetActive(ad, false);
  SetActive(noAd, false);
  SetActive(loadingImage, false);
  SetActive(commingSoonText, false);
  if (!HouseAdManager::HaveToShowNativeBoost() && !HouseAdManager::HaveToShowNativeNormal()) {
    GetEntity().SetActive(false);
    return;
  }
  // The loading picture stays until LoadNativeDataEndAction runs Init again.
  if (!HouseAdManager::LoadedNativeData()) {
    SetActive(loadingImage, true);
    return;
  }
  SetActive(ad, true);
  ShowAd();
}

void HouseAdNative::ShowAd() {
  if (!GetEntity().IsActiveInHierarchy()) return;
  // A rotation that moved on since the last show, say from 2 to 3, asks for a load; a stored index
  // of -1 leaves haveToLoad as it was.
  if (contentsIndex != -1 && contentsIndex != HouseAdManager::NativeIndex()) haveToLoad = true;
  std::string name;
  std::string contents;
  contentsIndex = HouseAdManager::LoadNativeData(video.Get(), image.Get(), storeLink, name,
                                                 contents, haveToLoad);
  if (!name.empty()) {
    if (engine::Text* label = gameName.Get()) ShowFitted(*label, name);
    engine::Log::Info("HouseAdNative: showing \"" + name + "\" (" + storeLink + ")");
  }
  const HouseAdNativeData* entry = HouseAdManager::ActiveEntry(contentsIndex);
  if (engine::VideoPlayer* v = video.Get()) {
    // An entry without a video this system fetches shows its name and button alone.
    const bool hasVideo = entry != nullptr && !HouseAdManager::VideoCacheName(*entry).empty();
    if (hasVideo) {
      v->GetEntity().SetActive(true);
      TaskExtensions::SafeStartTask(*this, playVideoRoutine, PlayVideoRoutine());
    } else {
      // The polling is stopped before the video is put back and hidden, so that it does not go on
      // working on a video this entry lacks.
      TaskExtensions::SafeStopTask(*this, playVideoRoutine);
      ReattachVideo();
      v->GetEntity().SetActive(false);
    }
  }
  HouseAdManager::SetNativeShowNum(HouseAdManager::NativeShowNum() + 1);
}

engine::Routine HouseAdNative::PlayVideoRoutine() {
  SetActive(loadingImage, true);
  if (engine::VideoPlayer* v = video.Get()) {
    // Out of the canvas it is not drawn while it loads.
    v->GetTransform().SetParent(nullptr, true);
    videoDetached_ = true;
    v->Play();
  }
  float waited = 0;
  for (;;) {
    // Fetched again after each wait, because the video may have been destroyed meanwhile.
    engine::VideoPlayer* v = video.Get();
    if (v == nullptr) co_return;
    if (v->IsPrepared()) {
      ReattachVideo();
      v->SetPlaybackSpeed(1);
      co_return;
    }
    // An error while no source is set does not end the wait; the timeout still does.
    if (v->HasError() && !v->Source().empty()) {
      GiveUpVideo(v->ErrorText());
      co_return;
    }
    if (waited >= videoPrepareTimeout) {
      GiveUpVideo("not prepared after " + std::to_string(static_cast<int>(waited)) + " s");
      co_return;
    }
    v->Play();
    co_await engine::WaitRealSeconds{kPreparePoll};
    // Adds up the nominal poll steps, not measured time: a timeout of 30 takes about 150 polls of
    // 0.2 s.
    waited += kPreparePoll;
  }
}

void HouseAdNative::ReattachVideo() {
  SetActive(loadingImage, false);
  engine::VideoPlayer* v = video.Get();
  // The flag makes repeated calls harmless: only the first after a detach moves the video, though
  // each one hides the loading picture.
  if (!videoDetached_ || v == nullptr) return;
  videoDetached_ = false;
  engine::Transform* parent = ad ? &ad->GetTransform() : videoParent_.Get();
  v->GetTransform().SetParent(parent, false);
  if (engine::RectTransform* rect = v->GetEntity().GetRectTransform())
    rect->SetAnchoredPosition(initVideoPos);
  // Only the x scale was noted, so the video comes back with the same scale on all three axes.
  v->GetTransform().SetLocalScale({initVideoScale, initVideoScale, initVideoScale});
}

void HouseAdNative::GiveUpVideo(const std::string& why) {
  engine::VideoPlayer* v = video.Get();
  // Copied before SetSource clears it, because the deletion below still needs the path.
  const std::string source = v != nullptr ? v->Source() : std::string();
  engine::Log::Warning("HouseAdNative: the video " + source + " cannot be played (" + why +
                       "); the panel shows without it");
  ReattachVideo();
  if (v != nullptr) {
    v->SetSource("");
    v->GetEntity().SetActive(false);
  }
  // Only a file of the cache is ours to delete; the next show fetches it again.
  const std::string cache = engine::Folders::TemporaryCachePath() + "/";
  // A starts-with test; the slash at the end of the prefix keeps out a sibling folder whose name
  // merely begins the same.
  if (source.rfind(cache, 0) == 0) engine::files::DeleteFile(source);
  haveToLoad = true;
}

void HouseAdNative::OnClickButton() {
  if (ActiveInHierarchy(noAd)) return;
  // Recorded before the link is checked, so a click on an entry with an unusable link counts too.
  HouseAdManager::SetNativeClicked(true);
  if (!HouseAdManager::IsWebUrl(storeLink)) {
    engine::Log::Warning("HouseAdNative: \"" + storeLink + "\" is not a web address; not opened");
    return;
  }
  GetRuntime().Service<engine::Device>().OpenURL(storeLink);
}

}  // namespace kit

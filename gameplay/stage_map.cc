/*
 * Draws the star row of a win and runs the stage map. Opening the map builds the tiles once from
 * the templates in the scene, refreshes them from StageScore on every opening, and jumps to the
 * page of the first unbeaten stage. A tile's position in tiles_ is its stage number, which Build,
 * Refresh, TileNumber and the click handlers all rely on. ShowPage sets up a slide and enables the
 * component, and OnUpdate moves the strip and disables it again when the slide ends.
 */
#include "gameplay/stage_map.h"

#include <algorithm>
#include <string>

#include "framework/library.h"
#include "gameplay/c_game.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/stage_score.h"
#include "kit/animation/ui_animation.h"
#include "kit/animation/ui_number_animation.h"
#include "kit/ui/list_indicator.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace sniper {

using namespace kit;

namespace {

engine::Entity* Child(engine::Entity& parent, const std::string& path) {
  engine::Transform* t = parent.GetTransform().Find(path);
  return t != nullptr ? &t->GetEntity() : nullptr;
}

void Paint(engine::Entity* e, engine::Color color) {
  if (e == nullptr) return;
  if (auto* image = e->GetComponent<engine::Image>()) image->SetColor(color);
}

// Fast at first, slowing towards the end: t = 0.5 gives 1 - 0.25 = 0.75. The clamp keeps the
// result within 0 to 1.
float Ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return 1 - (1 - t) * (1 - t);
}

}  // namespace

void StarRow::Fields(engine::FieldVisitor& visit) {
  visit("m_stars", m_stars);
  visit("m_count", m_count);
  visit("m_best", m_best);
  visit("litColor", litColor);
  visit("dimColor", dimColor);
  visit("fFirstDelay", fFirstDelay);
  visit("fStep", fStep);
}

void StarRow::OnCreate() {
  This = this;
}

void StarRow::OnDestroy() {
  // Cleared only while it still points here, so a newer row that has taken This over is kept.
  if (This.Get() == this) This = nullptr;
}

void StarRow::Show(int stars, int best) {
  StarRow* row = This.Get();
  if (row == nullptr) return;
  row->shown_ = stars;
  for (size_t i = 0; i < row->m_stars.size(); ++i) {
    engine::Entity* star = row->m_stars[i].Get();
    if (star == nullptr) continue;
    const bool lit = static_cast<int>(i) < stars;
    Paint(star, lit ? row->litColor : row->dimColor);
    // A star won pops in after the one before it; one missed shows at once, dim.
    for (UIAnimation* animation : star->GetComponents<UIAnimation>()) {
      // With the default times the three stars start at 0.2, 0.38 and 0.56 seconds. A dim star
      // gets 0 explicitly, since the delay from an earlier win would otherwise remain on its
      // animation.
      animation->delayTime = lit ? row->fFirstDelay + row->fStep * static_cast<float>(i) : 0;
      if (star->IsActiveInHierarchy()) animation->StartAnimation();
    }
  }
  if (UINumberAnimation* count = row->m_count.Get()) {
    count->Init(0, "", "/3");
    count->delayTime = row->fFirstDelay;
    // The count climbs for as long as the stars take to follow each other, 0.54 seconds for three.
    // The lower bound of one keeps the duration from becoming zero when no star is won.
    count->animTime = row->fStep * static_cast<float>(std::max(stars, 1));
    count->StartAnimation(stars);
  }
  if (engine::Text* text = row->m_best.Get()) text->SetText("BEST " + std::to_string(best) + "/3");
}

void StageMap::Fields(engine::FieldVisitor& visit) {
  visit("m_view", m_view);
  visit("m_pages", m_pages);
  visit("m_indicator", m_indicator);
  visit("m_total", m_total);
  visit("nPerPage", nPerPage);
  visit("fPageWidth", fPageWidth);
  visit("fSlideTime", fSlideTime);
}

void StageMap::OnCreate() {
  This = this;
}

void StageMap::OnDestroy() {
  if (This.Get() == this) This = nullptr;
}

bool StageMap::IsOpen() {
  StageMap* map = This.Get();
  return map != nullptr && map->m_view && map->m_view->IsActiveInHierarchy();
}

int StageMap::PageCount() const {
  const int per = std::max(1, nPerPage);
  // Rounds up, so a part-filled page counts: 25 tiles at 12 a page give (25 + 11) / 12 = 3. The
  // result is at least 1, which keeps ShowPage's clamp range valid even without tiles.
  return std::max(1, (static_cast<int>(tiles_.size()) + per - 1) / per);
}

int StageMap::TileNumber(const engine::Entity& tile) const {
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (tiles_[i].Get() == &tile) return static_cast<int>(i);
  return -1;
}

void StageMap::Build() {
  engine::Entity* pages = m_pages.Get();
  // A second opening finds tiles_ filled and stops here, so pages are not duplicated and the click
  // listeners are not added twice. The template checks must also pass before GetChild(0) is used.
  if (!tiles_.empty() || pages == nullptr || pages->GetTransform().GetChildCount() == 0) return;
  engine::Entity* pageTemplate = &pages->GetTransform().GetChild(0)->GetEntity();
  if (pageTemplate->GetTransform().GetChildCount() == 0) return;
  engine::Entity* tileTemplate = &pageTemplate->GetTransform().GetChild(0)->GetEntity();
  // The tiles are made from the template's copies: the template stays out of the grid.
  tileTemplate->GetTransform().SetParent(&pages->GetTransform(), false);
  tileTemplate->SetActive(false);
  pageTemplate->SetActive(false);
  const int count = GameBehaviour::GetEndStageIndex() + 1;
  const int per = std::max(1, nPerPage);
  engine::Transform* page = nullptr;
  for (int n = 0; n < count; ++n) {
    // The first tile of each page makes the page: with 12 a page, n = 12 starts page index 1,
    // placed one fPageWidth to the right of the first.
    if (n % per == 0) {
      page = LibraryBase::Create(&pages->GetTransform(), pageTemplate);
      if (page == nullptr) return;
      page->GetEntity().SetName("Page" + std::to_string(n / per + 1));
      page->GetEntity().SetActive(true);
      if (engine::RectTransform* rect = page->AsRect())
        rect->SetAnchoredPosition({fPageWidth * static_cast<float>(n / per), 0});
    }
    engine::Transform* tile = LibraryBase::Create(page, tileTemplate);
    if (tile == nullptr) return;
    engine::Entity& e = tile->GetEntity();
    e.SetName("Tile" + std::to_string(n));
    e.SetActive(true);
    if (auto* button = e.GetComponent<engine::Button>())
      button->onClick.AddListener([this, n] { Play(n); });
    tiles_.push_back(&e);
  }
  if (ListIndicator* dots = m_indicator.Get()) dots->Init(PageCount());
}

void StageMap::Refresh() {
  const int count = static_cast<int>(tiles_.size());
  // With stages 0 to 3 beaten this is 4, so tiles 0 to 4 are open and the rest locked. With
  // everything beaten it is count, past the last tile, and all are open.
  const int first = StageScore::FirstUnbeaten(count - 1);
  for (int n = 0; n < count; ++n) {
    engine::Entity* tile = tiles_[n].Get();
    if (tile == nullptr) continue;
    const bool open = n <= first;
    const int best = StageScore::Best(n);
    if (engine::Entity* label = Child(*tile, "Label")) {
      if (auto* text = label->GetComponent<engine::Text>())
        text->SetText(n == 0 ? "TUTORIAL" : std::to_string(n));
      label->SetActive(open);
    }
    for (int s = 0; s < StageScore::kMaxStars; ++s) {
      engine::Entity* star = Child(*tile, "Star" + std::to_string(s + 1));
      if (star == nullptr) continue;
      star->SetActive(open);
      Paint(star, s < best ? engine::Color{1, 0.82f, 0.15f, 1} : engine::Color{0, 0, 0, 0.35f});
    }
    if (engine::Entity* lock = Child(*tile, "Lock")) lock->SetActive(!open);
    if (auto* button = tile->GetComponent<engine::Button>()) button->SetInteractable(open);
  }
  if (engine::Text* total = m_total.Get())
    total->SetText(std::to_string(StageScore::Total(count - 1)) + "/" +
                   std::to_string(StageScore::kMaxStars * (count - 1)));
}

void StageMap::ShowPage(int page, bool slide) {
  // The arrows pass page_ - 1 or page_ + 1 unchecked; this clamp holds them at the first and last
  // page.
  page_ = std::clamp(page, 0, PageCount() - 1);
  slideTo_ = -fPageWidth * static_cast<float>(page_);
  engine::RectTransform* strip = m_pages ? m_pages->GetTransform().AsRect() : nullptr;
  // Starts from where the strip is now, not from the old page's place, so an arrow pressed during
  // a slide carries on without a jump.
  slideFrom_ = strip != nullptr ? strip->GetAnchoredPosition().x : slideTo_;
  // 0 starts a slide and 1 means already there. A slide time of zero takes the jump, so no slide
  // is started that would divide by it in OnUpdate.
  slide_ = slide && fSlideTime > 0 ? 0 : 1;
  if (strip != nullptr && slide_ >= 1) strip->SetAnchoredPosition({slideTo_, 0});
  if (ListIndicator* dots = m_indicator.Get()) dots->Show(page_);
  SetEnabled(slide_ < 1);
}

void StageMap::OnUpdate() {
  engine::RectTransform* strip = m_pages ? m_pages->GetTransform().AsRect() : nullptr;
  // Unscaled time keeps the slide moving when the game's time scale is zero. Halfway from 0 to
  // -1080, the easing has the strip at -810.
  slide_ = std::min(1.0f, slide_ + GetRuntime().GetTime().unscaledDeltaTime / fSlideTime);
  if (strip != nullptr)
    strip->SetAnchoredPosition({slideFrom_ + (slideTo_ - slideFrom_) * Ease(slide_), 0});
  if (slide_ >= 1) SetEnabled(false);
}

void StageMap::OnClickOpen() {
  engine::Entity* view = m_view.Get();
  if (view == nullptr) return;
  view->SetActive(true);
  // Build has to come before Refresh and the page choice, which both work from tiles_.
  Build();
  Refresh();
  // Opens on the page of the stage to play next.
  const int count = static_cast<int>(tiles_.size());
  // FirstUnbeaten answers count when every stage is beaten, so it is held to the last tile. With
  // 25 tiles, a first unbeaten stage of 13 opens page index 1, and all beaten opens page index 2.
  const int first = std::min(StageScore::FirstUnbeaten(count - 1), count - 1);
  ShowPage(first / std::max(1, nPerPage), false);
}

void StageMap::OnClickClose() {
  if (engine::Entity* view = m_view.Get()) view->SetActive(false);
}

void StageMap::OnClickPrev() {
  ShowPage(page_ - 1, true);
}

void StageMap::OnClickNext() {
  ShowPage(page_ + 1, true);
}

void StageMap::Play(int stageNumber) {
  // Play is public, so it checks the lock itself and does not depend on the tile's button having
  // been made non-interactable.
  if (!IsOpen() || !StageScore::IsOpen(stageNumber)) return;
  OnClickClose();
  if (CGame* game = CGame::OfRoot()) game->PlayStage(stageNumber);
}

void RegisterStageMapComponents(engine::TypeRegistry& types) {
  types.Register<StarRow>("StarRow");
  types.Register<StageMap>("StageMap");
}

void RegisterStageMapMethods(engine::MethodRegistry& methods) {
  methods.Register<&StageMap::OnClickOpen>("StageMap.OnClickOpen");
  methods.Register<&StageMap::OnClickClose>("StageMap.OnClickClose");
  methods.Register<&StageMap::OnClickPrev>("StageMap.OnClickPrev");
  methods.Register<&StageMap::OnClickNext>("StageMap.OnClickNext");
}

}  // namespace sniper

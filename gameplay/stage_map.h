// The stars of the stages: StarRow shows a win's stars on the success view (each star pops in
// after the last, the count climbs to them, the stage's best below), and StageMap is the map
// of every stage, the tutorial first: pages of tiles with their best stars, the stages past the
// first unbeaten one locked, slid between by the arrows, with the page dots below. A tile of an
// open stage plays it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class Entity;
class Text;
class MethodRegistry;
class TypeRegistry;
}  // namespace engine

namespace kit {
class ListIndicator;
class UINumberAnimation;
}  // namespace kit

namespace sniper {

class StarRow : public engine::Component {
 public:
  static inline engine::Ref<StarRow> This;

  // The three stars, left to right; each pops in through its own UI animation.
  std::vector<engine::Ref<engine::Entity>> m_stars;
  engine::Ref<kit::UINumberAnimation> m_count;
  engine::Ref<engine::Text> m_best;
  engine::Color litColor{1, 0.82f, 0.15f, 1};
  engine::Color dimColor{0.25f, 0.25f, 0.3f, 0.8f};
  // Real seconds before the first star, and between the stars.
  float fFirstDelay = 0.2f;
  float fStep = 0.18f;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;

  // Shows `stars` of three, and the stage's best.
  static void Show(int stars, int best);
  int Shown() const { return shown_; }

 private:
  int shown_ = 0;
};

class StageMap : public engine::Component {
 public:
  static inline engine::Ref<StageMap> This;

  // The view shown while the map is open.
  engine::Ref<engine::Entity> m_view;
  // The strip of pages that slides; its first child is the page every page is made from, and
  // that page's first child the tile every tile is made from.
  engine::Ref<engine::Entity> m_pages;
  engine::Ref<kit::ListIndicator> m_indicator;
  engine::Ref<engine::Text> m_total;
  int nPerPage = 12;
  float fPageWidth = 1080;
  // Real seconds a slide to the next page takes.
  float fSlideTime = 0.25f;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

  void OnClickOpen();
  void OnClickClose();
  void OnClickPrev();
  void OnClickNext();

  static bool IsOpen();
  // The tiles, the tutorial's first; made when the map first opens.
  const std::vector<engine::Ref<engine::Entity>>& Tiles() const { return tiles_; }
  int Page() const { return page_; }
  int PageCount() const;
  // A tile: the stage number it stands for (0 the tutorial), or -1.
  int TileNumber(const engine::Entity& tile) const;
  // Plays the stage of that number (0 the tutorial) when the map has it open.
  void Play(int stageNumber);

 private:
  void Build();
  void Refresh();
  void ShowPage(int page, bool slide);

  std::vector<engine::Ref<engine::Entity>> tiles_;
  int page_ = 0;
  float slideFrom_ = 0;
  float slideTo_ = 0;
  float slide_ = 1;
};

void RegisterStageMapComponents(engine::TypeRegistry& types);
void RegisterStageMapMethods(engine::MethodRegistry& methods);

}  // namespace sniper

/*
 * Turns a sprite atlas into a name-to-sprite map and samples colours from texture rectangles.
 * OnCreate claims the shared instance and fills the map; the lookups build a name from a number
 * where needed and end in GetSprite, which logs a miss. The two colour routines use none of that
 * state: both walk their rectangle through ForEachCounted, one feeding a ColorCounter, the other
 * summing channels. Before OnCreate has run, the map is empty and lookups fail.
 */
#include "kit/services/sprite_atlas_manager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"

namespace kit {

namespace {

constexpr std::string_view kClone = "(Clone)";

// Each search resumes at the erase position, so "A(Clone)(Clone)" becomes "A". A match formed
// across an erased part is not found again: "(Cl(Clone)one)" yields "(Clone)".
std::string WithoutClone(std::string name) {
  for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at))
    name.erase(at, kClone.size());
  return name;
}

// The pixel range [begin, end) of one axis that a rectangle's edges select inside
// an image `size` pixels long: from the integer part of the near edge while below
// the far edge.
struct Span {
  int begin = 0;
  int end = 0;
};

// Range checks come before the cast because converting a double outside int's range is undefined.
// The result lies in 0..size.
int ClampToImage(double v, int size) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= size) return size;
  return static_cast<int>(v);
}

// Edges 1.7 and 3.2 in a 10-pixel image give [1, 4), so partly covered pixels at both ends count.
// Edges 5 and 2 (a negative extent) give begin 5 and end 2, which the pixel loops treat as empty.
Span SpanOf(float nearEdge, float farEdge, int size) {
  Span s;
  s.begin = ClampToImage(std::trunc(static_cast<double>(nearEdge)), size);
  s.end = ClampToImage(std::ceil(static_cast<double>(farEdge)), size);
  return s;
}

// Calls `visit` for every counted pixel of the rectangle.
template <class Visit>
void ForEachCounted(const engine::Texture2D& texture, engine::Rect rect, Visit&& visit) {
  const std::vector<engine::Color32>& pixels = texture.GetPixels32();
  const int width = texture.GetWidth();
  if (width <= 0 || pixels.empty()) return;
  // Limits the height to the complete rows the array holds: 10 pixels at width 4 allow 2 rows,
  // which keeps the row pointer in range.
  const int height = std::min(texture.GetHeight(), static_cast<int>(pixels.size() / width));
  const Span xs = SpanOf(rect.x, rect.x + rect.width, width);
  const Span ys = SpanOf(rect.y, rect.y + rect.height, height);
  for (int y = ys.begin; y < ys.end; ++y) {
    // Widening before the multiplication keeps a large pixel offset from overflowing int.
    const engine::Color32* row = pixels.data() + static_cast<size_t>(y) * width;
    for (int x = xs.begin; x < xs.end; ++x)
      if (row[x].a != 0) visit(row[x]);
  }
}

// Red goes in the lowest byte: (1, 2, 3, 4) packs to 0x04030201. Distinct colours get distinct
// keys, and alpha is part of the key, so the same red, green and blue with another alpha is
// counted separately.
uint32_t Pack(engine::Color32 c) {
  return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
         static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.a) << 24;
}

// Counters of colours in first-seen order, found through an open-addressing table.
// A counted pixel never packs to 0 (its alpha is not 0), so 0 marks a free slot.
class ColorCounter {
 public:
  struct Seen {
    engine::Color32 color;
    uint32_t count;  // occurrences after the first
  };

  void Add(engine::Color32 c) {
    const uint32_t key = Pack(c);
    // Keeps the table at most half full, so the probe below always meets a free slot and ends.
    // With 64 slots and 32 colours stored, the next call grows the table, even for a repeated
    // colour.
    if ((seen_.size() + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key == key) {
        ++seen_[slot.index].count;
        return;
      }
      if (slot.key == 0) {
        slot = {key, static_cast<uint32_t>(seen_.size())};
        // The first sighting is stored as 0, so every count is one short and the ranking is
        // unaffected.
        seen_.push_back({c, 0});
        return;
      }
    }
  }
  const std::vector<Seen>& InOrder() const { return seen_; }

 private:
  struct Slot {
    uint32_t key = 0;
    uint32_t index = 0;
  };
  // The product wraps at 32 bits and its top bits choose the slot: 64 slots mean a shift of 26,
  // leaving 0..63. Call it only after the first Grow, as shifting by the initial 32 is undefined.
  size_t Home(uint32_t key) const { return (key * 2654435769u) >> shift_; }
  // The size stays a power of two, which both mask_ and shift_ depend on. Stored keys are
  // distinct, so reinsertion only looks for a free slot, and the indexes into seen_ stay valid.
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t size = old.empty() ? 64 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 32 - std::countr_zero(size);
    for (const Slot& s : old) {
      if (s.key == 0) continue;
      size_t i = Home(s.key);
      while (slots_[i].key != 0) i = (i + 1) & mask_;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::vector<Seen> seen_;
  size_t mask_ = 0;
  int shift_ = 32;
};

engine::Color Opaque(engine::Color32 c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
}

// At least two decimal digits, the sign before them: 1 -> "01", -1 -> "-01".
std::string TwoDigits(int number) {
  // Widened first because the magnitude of the smallest int does not fit in an int.
  const long long magnitude = std::llabs(static_cast<long long>(number));
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return number < 0 ? "-" + digits : digits;
}

}  // namespace

void SpriteAtlasManager::Fields(engine::FieldVisitor& visit) {
  visit("spriteAtlas", spriteAtlas);
  visit("flagAtlas", flagAtlas);
}

void SpriteAtlasManager::OnCreate() {
  // A second component switches its own entity off and leaves its sprite list and map unfilled;
  // the registered one stays in charge.
  if (instance_ && instance_.Get() != this) {
    GetEntity().SetActive(false);
    return;
  }
  // Claimed before the atlas check, so Instance() works without an atlas and lookups can report
  // its absence.
  instance_ = this;
  engine::SpriteAtlas* atlas = spriteAtlas.Get();
  if (atlas == nullptr) return;
  sprites = atlas->GetSprites();
  spriteList.clear();
  // When two names become equal after stripping, the later sprite takes the map entry; both stay
  // in sprites.
  for (const auto& sprite : sprites) spriteList[WithoutClone(sprite->GetName())] = sprite;
}

void SpriteAtlasManager::OnDestroy() {
  // The comparison keeps a rejected duplicate from clearing the registered instance when it is
  // destroyed.
  if (instance_ == engine::Ref<SpriteAtlasManager>(this)) instance_ = nullptr;
}

std::shared_ptr<engine::Sprite> SpriteAtlasManager::GetSprite(const std::string& name) const {
  auto it = spriteList.find(name);
  if (it != spriteList.end()) return it->second;
  if (spriteAtlas)
    engine::Log::Error("SpriteAtlasManager: no sprite named '" + name + "' in atlas '" +
                       spriteAtlas->GetName() + "'");
  else
    engine::Log::Error("SpriteAtlasManager: no sprite atlas set, so no sprite '" + name + "'");
  return nullptr;
}

std::shared_ptr<engine::Sprite> SpriteAtlasManager::GetStageThumbnail(int stageNum) const {
  std::string name(stageNameFormat);
  // stageNameFormat must contain "{0}": without it find returns npos and replace throws.
  name.replace(name.find("{0}"), 3, TwoDigits(stageNum));
  return GetSprite(name);
}

std::shared_ptr<engine::Sprite> SpriteAtlasManager::GetSharkPreview(int id) const {
  return GetSprite(TwoDigits(id));
}

engine::Color SpriteAtlasManager::GetMostColor(const engine::Texture2D* texture,
                                               engine::Rect rect) {
  if (texture == nullptr) return engine::Color::White();
  ColorCounter counter;
  ForEachCounted(*texture, rect, [&](engine::Color32 c) { counter.Add(c); });
  const auto& seen = counter.InOrder();
  if (seen.empty()) return engine::Color::White();
  // A strictly greater counter wins, so the first seen keeps a tie (the head of a
  // stable sort in descending order).
  const ColorCounter::Seen* most = &seen.front();
  for (const auto& s : seen)
    if (s.count > most->count) most = &s;
  return Opaque(most->color);
}

engine::Color SpriteAtlasManager::GetAverageColor(const engine::Texture2D* texture,
                                                  engine::Rect rect) {
  if (texture == nullptr) return engine::Color::White();
  // 64-bit sums, since 32 bits could overflow after about 16.8 million pixels of value 255.
  uint64_t red = 0, green = 0, blue = 0, n = 0;
  ForEachCounted(*texture, rect, [&](engine::Color32 c) {
    red += c.r;
    green += c.g;
    blue += c.b;
    ++n;
  });
  if (n == 0) return engine::Color::White();
  const double count = static_cast<double>(n);
  // Red values 100 and 200 give 300 / 2 / 255, about 0.588. Alpha does not weight the mean; it
  // only decides whether a pixel counts.
  return {static_cast<float>(red / count / 255.0), static_cast<float>(green / count / 255.0),
          static_cast<float>(blue / count / 255.0), 1};
}

}  // namespace kit

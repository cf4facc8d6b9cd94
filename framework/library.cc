/*
 * Holds the game code's shared helpers for entities, frame times, random numbers, text and paths.
 * The Create overloads end in the one taking a parent and an entity, after loading the template
 * when given a path. The capped frame times take the smaller of a limit and a time that is passed
 * in or read from the current runtime's clock, while DeltaTime keeps its last result in file-level
 * variables shared by its callers. Number formatting ends in GroupDigits, and zero padding in the
 * text overload of LetterWord. The path functions work on text alone, except IsFile, which asks
 * the file system.
 */
#include "framework/library.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "framework/declare.h"
#include "platform/core/float_chars.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

#include "framework/pending_activation.h"

namespace sniper {

namespace {

const engine::Time& FrameTime() {
  return engine::Runtime::Current().GetTime();
}

float Cap(bool harp) {
  return harp ? SYSTEM_BASE::UNSCALE_TIME_GRAPHIC_LIMIT_UNDER_FRAME_HARP
              : SYSTEM_BASE::UNSCALE_TIME_GRAPHIC_LIMIT_UNDER_FRAME;
}

// The white space integer parsing allows around the digits.
bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Only ASCII letters change; other bytes, such as those of UTF-8 sequences, pass through
// untouched.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Groups the run of digits after an optional leading "-" in threes with ",".
std::string GroupDigits(std::string_view text) {
  size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  size_t end = start;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  std::string digits(text.substr(start, end - start));
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: with "1234567"
    // that is before index 1 (6 left) and index 4 (3 left), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  // The sign and whatever follows the first digit run are put back unchanged, so "-1234.5" becomes
  // "-1,234.5".
  return std::string(text.substr(0, start)) + grouped + std::string(text.substr(end));
}

// The part of a path before its first "?".
std::string_view WithoutQuery(std::string_view path) {
  // With no "?" the search gives npos, and substr then takes the whole path.
  return path.substr(0, path.find('?'));
}

}  // namespace

// ---------------------------------------------------------------------------
// Entities

engine::Transform* LibraryBase::Create(engine::Transform* parent, const engine::Entity* templ) {
  if (!engine::Alive(templ)) return nullptr;
  // The copy is made by the template's own runtime, not by whichever one is current.
  engine::Runtime& rt = templ->GetRuntime();
  engine::Entity* copy =
      parent != nullptr ? rt.Instantiate(*templ, parent, false) : rt.Instantiate(*templ);
  return copy != nullptr ? &copy->GetTransform() : nullptr;
}

engine::Transform* LibraryBase::Create(const engine::Entity* templ) {
  return Create(nullptr, templ);
}

engine::Transform* LibraryBase::Create(engine::Transform* parent, std::string_view path) {
  if (path.empty()) return nullptr;
  auto templ = engine::Runtime::Current().GetResources().LoadTemplate(path);
  return Create(parent, templ.get());
}

engine::Transform* LibraryBase::Create(std::string_view path) {
  return Create(static_cast<engine::Transform*>(nullptr), path);
}

void LibraryBase::Destroy(engine::Object* object) {
  if (engine::Alive(object)) engine::Runtime::Current().Destroy(object);
}

void LibraryBase::ChildsDestroy(engine::Transform* transform) {
  if (!engine::Alive(transform)) return;
  engine::Runtime& rt = transform->GetRuntime();
  // A child that is only marked for destruction would stay the first child, so
  // each one is detached before it is destroyed.
  while (transform->GetChildCount() > 0) {
    // The count must shrink on each pass; if detaching did not remove the child, the check at the
    // end of the loop stops it from running forever.
    const size_t before = transform->GetChildCount();
    engine::Transform* child = transform->GetChild(0);
    child->DetachFromParent();
    rt.Destroy(&child->GetEntity());
    if (transform->GetChildCount() >= before) break;
  }
}

void LibraryBase::Active(engine::Entity* entity) {
  if (!engine::Alive(entity)) return;
  // Disabled as well as destroyed: it would otherwise still act in this frame.
  if (auto* pending = entity->GetComponent<PendingActivation>()) {
    pending->CancelPending();
    pending->SetEnabled(false);
    Destroy(pending);
  }
  if (!entity->IsActiveSelf()) entity->SetActive(true);
}

void LibraryBase::Inactive(engine::Entity* entity) {
  if (engine::Alive(entity) && entity->IsActiveSelf()) entity->SetActive(false);
}

void LibraryBase::SetLayer(engine::Transform* transform, int nLayer, bool inflow) {
  if (!engine::Alive(transform)) return;
  transform->GetEntity().SetLayer(nLayer);
  // Without `inflow` only this entity changes; with it the whole subtree below follows, depth
  // first.
  if (!inflow) return;
  for (size_t i = 0; i < transform->GetChildCount(); ++i)
    SetLayer(transform->GetChild(i), nLayer, true);
}

int LibraryBase::Shift(int index) {
  // Masking keeps the shift within 0 to 31, where it is defined. Index 5 gives 32, while -1, which
  // LayerByName answers for an unknown name, lands on bit 31. The unsigned 1 lets that top bit be
  // set before the cast.
  return static_cast<int>(1u << (index & 31));
}

// ---------------------------------------------------------------------------
// Frame times

float LibraryBase::GetDeltaTime(float value, bool harp) {
  // Only long frames are changed: 0.05 s becomes about 0.033 s, or about 0.017 s with `harp`,
  // while 0.01 s passes through.
  return std::min(Cap(harp), value);
}

float LibraryBase::GetDeltaTime(bool harp) {
  return std::min(Cap(harp), FrameTime().deltaTime);
}

float LibraryBase::GetUnscaleDeltaTime(bool harp) {
  return std::min(Cap(harp), FrameTime().unscaledDeltaTime);
}

float LibraryBase::GetFixedDeltaTime(bool harp) {
  return std::min(Cap(harp), FrameTime().fixedDeltaTime);
}

float LibraryBase::GetUnscaleFixedDeltaTime(bool harp) {
  return std::min(Cap(harp), FrameTime().FixedUnscaledDeltaTime());
}

namespace {
// The game time of DeltaTime's last computation and its result, kept between calls so that callers
// at the same game time share one value.
double lastDeltaTime = 0;
float deltaTime = 0;
}  // namespace

float LibraryBase::DeltaTime(bool UnscaleTime) {
  const engine::Time& time = FrameTime();
  // Any change of game time recomputes, so a new world whose clock starts again
  // from zero does not keep the previous world's value.
  if (time.time != lastDeltaTime) {
    // A target rate of -1 is replaced by about 60, so a frame of 1/60 s counts as about 1. With a
    // target of 30, a frame of 0.05 s counts as 1.5.
    const float rate =
        time.targetFrameRate == -1 ? 59.999996f : static_cast<float>(time.targetFrameRate);
    deltaTime = (UnscaleTime ? time.unscaledDeltaTime : time.deltaTime) * rate;
    lastDeltaTime = time.time;
  }
  return deltaTime;
}

// ---------------------------------------------------------------------------
// Random numbers

int LibraryBase::Random(int min, int max) {
  return engine::Random::Shared().Range(min, max);
}

float LibraryBase::Random(float min, float max) {
  return engine::Random::Shared().Range(min, max);
}

int LibraryBase::RandomInt(engine::Vec2 range) {
  // The casts drop the fraction toward zero before drawing, so a range of (1.9, 3.9) draws from 1
  // to 3.
  return Random(static_cast<int>(range.x), static_cast<int>(range.y));
}

float LibraryBase::Random(engine::Vec2 range) {
  return Random(range.x, range.y);
}

bool LibraryBase::Random(int value) {
  // The draw has 100 equally placed outcomes, 0 to 99. A value of 30 accepts 0 to 29, a value of 0
  // or less never succeeds, and 100 or more always does.
  return Random(0, 99) < value;
}

float LibraryBase::BothRandom(float min, float max) {
  float v = Random(min, max);
  // A second, separate draw picks the sign, so 2 to 5 yields a number in either 2 to 5 or -5 to
  // -2.
  return Random(0, 99) < 50 ? -v : v;
}

// ---------------------------------------------------------------------------
// Numbers and text

float LibraryBase::Limit(float fMin, float fMax, float value) {
  // The bounds may come in either order; they are sorted first because std::clamp is undefined
  // when the low bound exceeds the high one.
  return std::clamp(value, std::min(fMin, fMax), std::max(fMin, fMax));
}

float LibraryBase::Divide(float value1, float value2) {
  return value2 == 0 ? 0 : value1 / value2;
}

bool LibraryBase::Is(std::string_view value) {
  return !value.empty();
}

// Accepts text that fits a 32-bit signed integer, with an optional sign and blanks around it. A
// sign with no digits after it is refused.
bool LibraryBase::IsNumber(std::string_view value) {
  size_t b = 0, e = value.size();
  while (b < e && IsBlank(value[b])) ++b;
  while (e > b && IsBlank(value[e - 1])) --e;
  bool negative = false;
  if (b < e && (value[b] == '+' || value[b] == '-')) negative = value[b++] == '-';
  if (b == e) return false;
  // The negative range reaches one further, so "-2147483648" passes and "2147483648" does not.
  const int64_t limit = negative ? int64_t(INT_MAX) + 1 : int64_t(INT_MAX);
  int64_t n = 0;
  for (size_t i = b; i < e; ++i) {
    if (value[i] < '0' || value[i] > '9') return false;
    n = n * 10 + (value[i] - '0');
    // Tested after each digit rather than at the end, so a long digit string is refused before the
    // 64-bit total can overflow.
    if (n > limit) return false;
  }
  return true;
}

bool LibraryBase::IsSingle(std::string_view value) {
  if (value.empty()) return false;
  // The integer test comes first because it admits forms the scan below refuses, such as "+7" or "
  // 7 ". Digits too large for an int still pass through the scan, but "1e5" and "+1.5" fail both.
  if (IsNumber(value)) return true;
  int dots = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '.') {
      if (++dots > 1) return false;
    } else if (c == '-') {
      if (i != 0) return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

std::string LibraryBase::LetterWord(int value, int length) {
  return LetterWord(std::string_view(std::to_string(value)), length);
}

std::string LibraryBase::LetterWord(float value, int length) {
  // Rounds down rather than toward zero: 2.7 becomes 2 and -2.1 becomes -3.
  const double f = std::floor(static_cast<double>(value));
  int n = 0;
  // Not-a-number and out-of-range values are settled before the cast, since converting them to int
  // is undefined.
  if (std::isnan(f)) {
    n = 0;
  } else if (f >= static_cast<double>(INT_MAX)) {
    n = INT_MAX;
  } else if (f <= static_cast<double>(INT_MIN)) {
    n = INT_MIN;
  } else {
    n = static_cast<int>(f);
  }
  return LetterWord(n, length);
}

std::string LibraryBase::LetterWord(std::string_view value, int length) {
  // Zeros are added on the left up to `length` and nothing is ever cut: "7" with length 3 gives
  // "007", while "1234" stays as it is.
  std::string out(value);
  if (length > 0 && out.size() < static_cast<size_t>(length))
    out.insert(0, static_cast<size_t>(length) - out.size(), '0');
  return out;
}

std::string LibraryBase::NumberFormat(int value) {
  return GroupDigits(std::to_string(value));
}

std::string LibraryBase::NumberFormat(const engine::Value& value) {
  if (value.IsEmpty()) return {};
  if (const int* i = value.As<int>()) return NumberFormat(*i);
  char buf[64];
  if (const float* f = value.As<float>()) {
    auto r = engine::ToChars(buf, buf + sizeof buf, *f);
    return GroupDigits(std::string_view(buf, r.ptr - buf));
  }
  if (const double* d = value.As<double>()) {
    auto r = engine::ToChars(buf, buf + sizeof buf, *d);
    return GroupDigits(std::string_view(buf, r.ptr - buf));
  }
  if (const int64_t* l = value.As<int64_t>()) return GroupDigits(std::to_string(*l));
  // Types without a branch above are grouped through their descriptive text, which changes only if
  // it starts with digits or with "-" and digits.
  return GroupDigits(value.Describe());
}

// ---------------------------------------------------------------------------
// Paths

std::string LibraryBase::Ext(std::string_view filepath) {
  if (filepath.empty()) return {};
  std::string_view part = WithoutQuery(filepath);
  const size_t dot = part.rfind('.');
  // "a/b.PNG?v=2" gives "png"; text without a dot comes back whole in lower case, minus any query.
  return Lower(dot == std::string_view::npos ? part : part.substr(dot + 1));
}

std::string LibraryBase::GetFileNameExt(std::string_view filepath) {
  if (filepath.empty()) return {};
  std::string path(filepath);
  // Both separator styles are handled by turning "\" into "/" in a copy. The swap is byte for
  // byte, so lengths stay the same, which GetPath relies on.
  std::replace(path.begin(), path.end(), '\\', '/');
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LibraryBase::GetFileName(std::string_view filepath) {
  std::string name = GetFileNameExt(filepath);
  std::string_view part = WithoutQuery(name);
  const size_t dot = part.rfind('.');
  return dot == std::string_view::npos ? name : std::string(part.substr(0, dot));
}

std::string LibraryBase::GetPath(std::string_view filepath) {
  if (filepath.empty()) return {};
  // Cutting the name's length off the original keeps its own separators, including the last one:
  // "a/b.png" gives "a/".
  return std::string(filepath.substr(0, filepath.size() - GetFileNameExt(filepath).size()));
}

std::string LibraryBase::RemoveExt(std::string_view filepath) {
  if (filepath.empty()) return {};
  std::string_view part = WithoutQuery(filepath);
  const size_t dot = part.rfind('.');
  // Without a dot the path is returned whole, query included; otherwise both the extension and the
  // query go.
  if (dot == std::string_view::npos) return std::string(filepath);
  return std::string(part.substr(0, dot));
}

bool LibraryBase::IsFile(std::string_view filepath) {
  if (filepath.empty()) return false;
  std::error_code ec;
  // The error-code overload reports a failed lookup as false instead of throwing; folders give
  // false as well.
  return std::filesystem::is_regular_file(std::filesystem::path(filepath), ec);
}

}  // namespace sniper

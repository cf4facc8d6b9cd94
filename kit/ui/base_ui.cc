/*
 * Builds one screen per template and then finds screens by class name. OnCreate fills two views of
 * the same screens: a vector in template order, which Init and the back key walk, and a map by
 * type name, which GetScreen searches through ClassNameOf and FindScreen. All registered screens
 * are left active after OnCreate, until Init prepares each one and deactivates it.
 */
#include "kit/ui/base_ui.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string_view>

#include "kit/tasks/ui_rect_extensions.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"

namespace kit {

namespace {

std::string RemoveClone(std::string name) {
  static constexpr std::string_view clone = "(Clone)";
  // The search resumes where the text was cut, so repeated suffixes go too: "Shop(Clone)(Clone)"
  // becomes "Shop".
  for (size_t at = name.find(clone); at != std::string::npos; at = name.find(clone, at))
    name.erase(at, clone.size());
  return name;
}

}  // namespace

engine::Canvas* BaseUI::Canvas() const {
  return canvas_.Get();
}

void BaseUI::Fields(engine::FieldVisitor& visit) {
  visit("screenTemplates", screenTemplates);
}

void BaseUI::OnCreate() {
  canvas_ = GetEntity().GetComponent<engine::Canvas>();
  // Sized before the loop so that screens[i] matches screenTemplates[i]; a template that is
  // skipped below leaves its entry empty rather than shifting the later ones.
  screens.assign(screenTemplates.size(), {});
  screenList.clear();
  for (size_t i = 0; i < screenTemplates.size(); ++i) {
    engine::Entity* screenTemplate = screenTemplates[i].Get();
    if (screenTemplate == nullptr) {
      engine::Log::Error(GetEntity().GetName() + ": screen template " + std::to_string(i) +
                         " is missing");
      continue;
    }
    engine::Entity* copy = InstantiateScreen(*screenTemplate);
    if (copy == nullptr) continue;
    copy->SetName(RemoveClone(copy->GetName()));
    BaseScreen* screen = copy->GetComponent<BaseScreen>();
    if (screen == nullptr) {
      engine::Log::Error(GetEntity().GetName() + ": screen template \"" +
                         screenTemplate->GetName() + "\" has no screen component");
      continue;
    }
    screens[i] = screen;
    // With two screens of one type the later template takes the name here, while both stay in
    // screens.
    screenList[screen->GetTypeName()] = screen;
  }
  SetScreensActive(true);
}

engine::Entity* BaseUI::InstantiateScreen(const engine::Entity& screenTemplate) {
  engine::Entity* copy = GetRuntime().Instantiate(screenTemplate, &GetTransform(), true);
  if (copy == nullptr) return nullptr;
  if (engine::RectTransform* rect = copy->GetRectTransform()) {
    UIRectExtensions::SetFullScreen(*rect);
  } else {
    engine::Log::Warning(GetEntity().GetName() + ": screen \"" + copy->GetName() +
                         "\" has no UI rectangle and is not stretched");
  }
  return copy;
}

void BaseUI::SetScreensActive(bool value) {
  for (auto& screen : screens)
    if (BaseScreen* s = screen.Get()) s->GetEntity().SetActive(value);
}

void BaseUI::Init() {
  for (auto& screen : screens) {
    if (BaseScreen* s = screen.Get()) {
      s->Init();
      s->GetEntity().SetActive(false);
    }
  }
}

void BaseUI::OnClickBackButton() {
  // Counts down with an unsigned index: the test comes before the decrement, so the body sees size
  // - 1 down to 0 and an empty list is skipped.
  for (size_t i = screens.size(); i-- > 0;) {
    BaseScreen* s = screens[i].Get();
    if (s != nullptr && s->GetEntity().IsActiveInHierarchy()) {
      s->OnClickBackButton();
      return;
    }
  }
}

// The result has to equal the GetTypeName string that OnCreate used as the key, or the lookup
// fails. The registered name is therefore preferred, and the demangled C++ name is the fallback:
// "kit::ShopScreen" gives "ShopScreen".
std::string BaseUI::ClassNameOf(const std::type_info& type) const {
  if (const engine::ComponentType* registered = GetRuntime().Types().Find(std::type_index(type)))
    return registered->name;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
  // __cxa_demangle allocates its result with malloc, so it is released with free once copied; free
  // accepts the null left by a failure.
  std::free(demangled);
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// A name whose screen has since been destroyed ends like an unknown one: an error line and null.
BaseScreen* BaseUI::FindScreen(const std::string& name) const {
  auto it = screenList.find(name);
  BaseScreen* screen = it == screenList.end() ? nullptr : it->second.Get();
  if (screen == nullptr)
    engine::Log::Error(GetEntity().GetName() + ": no screen \"" + name + "\" is registered");
  return screen;
}

void BaseUI::ReportWrongClass(const std::string& name) const {
  engine::Log::Error(GetEntity().GetName() + ": the screen registered as \"" + name +
                     "\" is of another class");
}

}  // namespace kit

// BaseUI: the screen registry on a canvas entity. When created it instantiates
// its screen templates under itself, in order, stretched to fill it, and keys
// them by the simple class name of their screen component. A concrete interface
// derives from it.
#pragma once

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "kit/ui/base_screen.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace engine {
class Canvas;
}

namespace kit {

class BaseUI : public engine::Component {
 public:
  // The canvas on the registry's own entity, taken when created.
  engine::Canvas* Canvas() const;

  // One template per screen; each root carries one BaseScreen-derived component.
  std::vector<engine::Ref<engine::Entity>> screenTemplates;

  // A derived registry that extends these calls the base first.
  void OnCreate() override;
  void Fields(engine::FieldVisitor& visit) override;

  void SetScreensActive(bool value);
  // Each screen's Init, then its entity deactivated; once, before showing any.
  void Init();
  // The back key goes to the last screen active in the hierarchy, and no other.
  virtual void OnClickBackButton();

  // The screen registered under T's simple class name. None, with an error line,
  // when no screen has that name or the one that has it is not a T.
  template <class T>
  T* GetScreen() const {
    static_assert(std::is_base_of_v<BaseScreen, T>);
    const std::string name = ClassNameOf(typeid(T));
    BaseScreen* screen = FindScreen(name);
    if (screen == nullptr) return nullptr;
    T* typed = dynamic_cast<T*>(screen);
    if (typed == nullptr) ReportWrongClass(name);
    return typed;
  }
  // GetScreen<T>, then its Show; other screens stay as they are.
  template <class T>
  void ShowScreen() {
    if (T* screen = GetScreen<T>()) screen->Show();
  }

  // In template order; an entry is empty where a template had no screen.
  const std::vector<engine::Ref<BaseScreen>>& Screens() const { return screens; }
  const std::map<std::string, engine::Ref<BaseScreen>>& ScreenList() const { return screenList; }

 protected:
  std::vector<engine::Ref<BaseScreen>> screens;
  std::map<std::string, engine::Ref<BaseScreen>> screenList;

 private:
  engine::Entity* InstantiateScreen(const engine::Entity& screenTemplate);
  // The registered simple class name, or the C++ name without its namespace.
  std::string ClassNameOf(const std::type_info& type) const;
  BaseScreen* FindScreen(const std::string& name) const;
  void ReportWrongClass(const std::string& name) const;

  engine::Ref<engine::Canvas> canvas_;
};

}  // namespace kit

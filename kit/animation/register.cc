/*
 * Binds the animation components, and those of their methods that event lists may call, to the
 * names content uses for them. The strings are the contract with content: renaming a class or
 * method in C++ must leave its string as it is.
 */
#include "kit/animation/register.h"

#include "kit/animation/simple_animation.h"
#include "kit/animation/ui_animation.h"
#include "kit/animation/ui_button_animation.h"
#include "kit/animation/ui_number_animation.h"
#include "platform/core/registry.h"

namespace kit {

void RegisterAnimationComponents(engine::TypeRegistry& types, engine::MethodRegistry& methods) {
  types.Register<UIBlinkAnimation>("UIBlinkAnimation");
  types.Register<UIFadeAnimation>("UIFadeAnimation");
  types.Register<UIMoveAnimation>("UIMoveAnimation");
  types.Register<UIRotateAnimation>("UIRotateAnimation");
  types.Register<UIScaleAnimation>("UIScaleAnimation");
  types.Register<UIAnimationReverser>("UIAnimationReverser");
  types.Register<UIButtonAnimation>("UIButtonAnimation");
  types.Register<UINumberAnimation>("UINumberAnimation");
  types.Register<SimpleMoveAnimation>("SimpleMoveAnimation");
  types.Register<SimpleRotateAnimation>("SimpleRotateAnimation");
  types.Register<SimpleScaleAnimation>("SimpleScaleAnimation");

  // A key is the type name, a dot and the method name. The method itself is a template argument,
  // so removing it in C++ fails to compile here instead of leaving a dead binding.
  methods.Register<&UIAnimationReverser::StartAnimation>("UIAnimationReverser.StartAnimation");
  methods.Register<&UIAnimationReverser::StopAnimation>("UIAnimationReverser.StopAnimation");
  methods.Register<&UIButtonAnimation::StayClicked>("UIButtonAnimation.StayClicked");
  methods.Register<&UIButtonAnimation::ReleaseClicked>("UIButtonAnimation.ReleaseClicked");
  methods.Register<&UIMoveAnimation::Init>("UIMoveAnimation.Init");
}

}  // namespace kit

// tagCallback: a stored callback with its two arguments, kept by components to
// be called later (a completion callback, for example).
#pragma once

#include <string>

#include "platform/core/callback.h"
#include "platform/core/value.h"

namespace sniper {

struct tagCallback {
  engine::Callback func;
  engine::Value wParam;
  engine::Value lParam;

  tagCallback() = default;
  tagCallback(engine::Callback f, engine::Value w = {}, engine::Value l = {});

  // An empty `f` leaves the record as it was.
  void Set(engine::Callback f, engine::Value w = {}, engine::Value l = {});
  // Calls func(wParam, lParam) when set, then empties the record if `reset`.
  // A failing call is logged and leaves the record unchanged.
  void Call(bool reset);
  bool Is() const { return static_cast<bool>(func); }
  void Reset();
  std::string ToString() const;
};

}  // namespace sniper

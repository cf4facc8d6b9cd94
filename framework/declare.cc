#include "framework/declare.h"

#include "platform/core/runtime.h"

namespace sniper {

// Looked up on every read rather than once per process: each world (each test
// runtime) has its own layer table, and the lookup is a scan of 32 names.
LayerByName::operator int() const {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  return rt == nullptr ? -1 : rt->Layers().NameToLayer(name_);
}

}  // namespace sniper

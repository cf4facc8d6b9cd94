// Loads one component from a snippet of content, under the field names the
// content files write. A field the type no longer takes (renamed, re-cased)
// fails the load, which names it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/content.h"

namespace engine::test {

// `fields` is the inside of the component's object after its "type", such as
// `"delay": 1, "m_target": null`. Answers the component of the loaded entity
// (not live: nothing of it has run), or null after a failed load, whose
// problems are added to the test's failure.
template <class T>
T* LoadFromContent(Runtime& rt, const std::string& type, const std::string& fields,
                   std::vector<std::shared_ptr<Entity>>& keep) {
  const std::string text = R"({"name": "Snippet", "components": [{"type": ")" + type + "\"" +
                           (fields.empty() ? "" : ", " + fields) + "}]}";
  LogCapture log;
  std::vector<std::shared_ptr<Entity>> roots;
  if (!LoadContentText(rt, text, type + ".json", nullptr, roots) || roots.empty()) {
    std::string problems;
    for (const std::string& line : log.Texts(LogLevel::Error)) problems += "\n  " + line;
    ADD_FAILURE() << type << " did not load from " << fields << problems;
    return nullptr;
  }
  keep.push_back(roots[0]);
  for (const auto& c : roots[0]->Components())
    if (rt.Types().NameOf(*c) == type)
      if (auto* component = dynamic_cast<T*>(c.get())) return component;
  ADD_FAILURE() << type << " loaded as another class";
  return nullptr;
}

}  // namespace engine::test

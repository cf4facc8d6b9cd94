// Registration of the template game's component types and of the methods its
// content binds to event lists.
#pragma once

namespace engine {
class Runtime;
}

namespace tmpl {

void RegisterTemplateGame(engine::Runtime& runtime);

}  // namespace tmpl

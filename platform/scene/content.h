// The JSON content format shared by scene files and entity templates, and
// the copier that instantiate uses. Both go through each component's Fields().
//
// A file is one entity object, or {"entities": [ ... ]}. An entity:
//   { "name": "Boundary", "tag": "Untagged", "layer": "Field", "active": true,
//     "transform": { "position": [x,y,z], "euler": [x,y,z], "scale": [x,y,z] },
//     "rect": { "anchorMin": [x,y], "anchorMax": [x,y], "pivot": [x,y],
//               "position": [x,y] or [x,y,z], "size": [w,h] },
//     "components": [ { "type": "BoxCollider", "enabled": true, "size": [1,1,1] } ],
//     "children": [ ... ] }
// or a template use:
//   { "template": "Prefabs/Human", "name": "Target1", "transform": {...},
//     "overrides": { "Hips/Head": { "active": false,
//                                   "components": { "HumanoidHead": { "field": 1 } } } },
//     "children": [ ... ], "components": [ ... ] }
// Reference fields: { "ref": "Stage/Boundary" } (an entity path inside the file, the
// first name being a top-level entity), { "resource": "Materials/Preview" }, or null.
// Event lists: [ { "target": { "ref": "UI/Restart" }, "method": "ButtonRestart.OnClick",
//                  "argument": 1 } ].
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Entity trees deeper than this (templates included) are refused.
inline constexpr int kMaxEntityDepth = 256;

class Entity;
class Runtime;
struct SceneData;

// Builds the entity trees of a content file. The trees are not live: nothing in
// them has run. On any error every problem is logged with the file, the entity path
// and the field, nothing is returned and the answer is false.
bool LoadContentFile(Runtime& runtime, const std::filesystem::path& file, SceneData* scene,
                     std::vector<std::shared_ptr<Entity>>& roots);
bool LoadContentText(Runtime& runtime, std::string_view text, const std::string& label,
                     SceneData* scene, std::vector<std::shared_ptr<Entity>>& roots);

// A deep copy of an entity tree: every component with its fields and enabled flag,
// references that pointed inside the tree re-pointed at the copy. The copy is not
// live and has no parent; the caller places it.
std::shared_ptr<Entity> CopyEntityTree(Runtime& runtime, const Entity& original);

}  // namespace engine

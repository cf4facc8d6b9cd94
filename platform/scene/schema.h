// The content schema: each registered component type with the fields its content entry
// takes, their types and their defaults. It is read from the types' own field lists
// (Fields()) on a fresh instance of each, so it is always the schema the loader reads.
#pragma once

#include <string>
#include <vector>

namespace engine {

class LayerTable;
class TypeRegistry;

struct FieldSchema {
  std::string name;          // "speed", "record.field", "list[].field"
  std::string type;          // "number", "list of text", "reference to Transform", ...
  std::string defaultValue;  // as content writes it: 1.5, "text", [0, 0, 1], null
};

struct TypeSchema {
  std::string name;       // the registered name, which content's "type" names
  std::string qualified;  // the C++ class, with its namespace
  std::vector<FieldSchema> fields;
};

// Every registered type, by name. Layer masks are shown by the layers' names where
// `layers` names them all.
std::vector<TypeSchema> DescribeTypes(const TypeRegistry& types, const LayerTable* layers);

// The schema as Markdown: one section per namespace, one table per type.
std::string SchemaText(const std::vector<TypeSchema>& types);

}  // namespace engine

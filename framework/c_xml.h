// CXml: the framework's static toolbox for XML data files — loading (from a file,
// its scrambled ".data" copy, a text resource, bytes or a string), saving, typed
// reads of attributes and child values, value elements for a writer, and the
// light byte scrambler that hides the text of data files from casual reading.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/value.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_writer.h"

namespace engine {
class TextAsset;
}

namespace sniper {

class CXml {
 public:
  // The byte every scrambled position is combined with.
  static constexpr uint8_t kMask = 0xA7;

  // Loading: each answers the document or none.
  // A missing file falls back to its scrambled copy (EncodeXmlPath); a parse or
  // read failure logs "Error loading " + path + ":\n" + the reason.
  static std::optional<engine::XmlDocument> Load(std::string_view filepath);
  static std::optional<engine::XmlDocument> Load(const engine::TextAsset* xmlFile);
  // Bytes as an XML stream (the encoding from a byte-order mark or declaration).
  static std::optional<engine::XmlDocument> Load(std::span<const uint8_t> xmldata);
  static std::optional<engine::XmlDocument> LoadXml(std::string_view xmldata);
  // UTF-8 bytes; the decoded text is written to the debug log before parsing.
  static std::optional<engine::XmlDocument> LoadXml(std::span<const uint8_t> bytes);

  // Overwrites an existing file with the document as UTF-8; a missing file is not
  // created. True when written.
  static bool Save(std::string_view filepath, const engine::XmlDocument* xmlDoc);

  // Reading: a missing node, path or name answers the zero value.
  static std::optional<std::string> GetAttributesValue(const engine::XmlNode& pNode,
                                                       std::string_view name);
  static std::optional<std::string> GetChildAttributesValue(const engine::XmlNode& pNode,
                                                            std::string_view childname,
                                                            std::string_view name);
  static bool GetAttributesValueBoolean(const engine::XmlNode& pNode, std::string_view name);
  static float GetAttributesValueFloat(const engine::XmlNode& pNode, std::string_view name);
  static int32_t GetAttributesValueInt(const engine::XmlNode& pNode, std::string_view name);
  static uint32_t GetAttributesValueUInt(const engine::XmlNode& pNode, std::string_view name);
  static int64_t GetAttributesValueLong(const engine::XmlNode& pNode, std::string_view name);
  static std::optional<std::string> GetValue(const engine::XmlNode& pNode);
  static std::optional<std::string> GetChildValue(const engine::XmlNode& pNode,
                                                  std::string_view path);
  static int32_t GetChildInt(const engine::XmlNode& pNode, std::string_view path);
  static uint64_t GetChildULong(const engine::XmlNode& pNode, std::string_view path);
  static int64_t GetChildLong(const engine::XmlNode& pNode, std::string_view path);
  static float GetChildFloat(const engine::XmlNode& pNode, std::string_view path);
  static bool GetChildBoolean(const engine::XmlNode& pNode, std::string_view path);
  static engine::Vec3 GetChildValueVector(const engine::XmlNode& pNode, std::string_view path);
  static engine::Vec3 GetChildVector(const engine::XmlNode& pNode, std::string_view path);
  static engine::Quat GetChildValueQuaternion(const engine::XmlNode& pNode, std::string_view path);
  static engine::Quat GetChildQuaternion(const engine::XmlNode& pNode, std::string_view path);

  // Text conversions; none (nullopt) and unreadable parts give zeros.
  static engine::Vec3 convertVector3(std::optional<std::string_view> text);
  static engine::Quat convertQuaternion(std::optional<std::string_view> text);
  static engine::Color convertColor(std::optional<std::string_view> text);

  // Writing <column>text</column>; nothing without a writer, a column or a value.
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                             std::string_view value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                             const char* value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                             const engine::Value& value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, int value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, int64_t value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, float value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, double value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                             engine::Vec3 value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                             engine::Quat value);
  static void WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, bool value);

  // Scrambling. Applying the same stride twice restores the input.
  // In place with stride `density` when it is above 0; answers the same array.
  static std::vector<uint8_t>& Encode(std::vector<uint8_t>& bytes, int density);
  // A scrambled copy; the input itself (copied) for density <= 0 or no bytes.
  static std::vector<uint8_t> CopyEncode(std::span<const uint8_t> bytes, int density);
  // Unscrambles in place with stride 1 and decodes UTF-8; none for no bytes.
  static std::optional<std::string> Decode(std::vector<uint8_t>& bytes);
  static std::optional<std::string> Decode(std::string_view file);
  // Scrambles an existing file: in place, or (ext_change) into EncodeXmlPath(filepath),
  // removing the source only once the copy is written. True when done.
  static bool Encode(std::string_view filepath, bool ext_change);
  // Folder + file name without its extension + ".data"; empty for an empty path.
  static std::string EncodeXmlPath(std::string_view filepath);

  // The default float text form: the shortest text that reads back the same
  // ("0.5", "1E-05").
  static std::string FloatText(double value, bool single = true);
};

}  // namespace sniper

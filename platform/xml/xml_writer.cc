/*
 * Writes XML by building an XmlDocument as the calls arrive. The last entry of open_ is the
 * element that receives attributes, text and children, so start and end calls must nest. A refused
 * call changes no node but turns ok_ false for good, while later calls still run.
 */
#include "platform/xml/xml_writer.h"

#include "platform/core/log.h"

namespace engine {

XmlWriter::XmlWriter() = default;

void XmlWriter::Refuse(const std::string& why) {
  Log::Error("xml writer: " + why);
  ok_ = false;
}

void XmlWriter::WriteStartDocument() {
  if (doc_.Root()) return Refuse("the declaration must come before the root element");
  doc_.SetDeclaration();
}

void XmlWriter::WriteStartElement(std::string_view name) {
  XmlNode node;
  if (open_.empty()) {
    if (doc_.Root()) return Refuse("a document has one root element");
    node = doc_.CreateRoot(name);
  } else {
    node = open_.back().AppendChild(name);
  }
  if (!node) {
    ok_ = false;
    return;
  }
  open_.push_back(node);
}

void XmlWriter::WriteAttributeString(std::string_view name, std::string_view value) {
  if (open_.empty()) return Refuse("an attribute needs an open element");
  if (!open_.back().SetAttribute(name, value)) ok_ = false;
}

void XmlWriter::WriteString(std::string_view text) {
  if (open_.empty()) return Refuse("text needs an open element");
  if (!text.empty()) open_.back().AppendText(text);
}

// The depth comparison detects a refused start. At depth 1 an accepted start gives 2 and the end
// returns to 1. After a refusal the depth is still 1, and going on would put the text into the
// parent and close it.
void XmlWriter::WriteElementString(std::string_view name, std::string_view text) {
  size_t depth = open_.size();
  WriteStartElement(name);
  if (open_.size() == depth) return;
  WriteString(text);
  WriteEndElement();
}

void XmlWriter::WriteEndElement() {
  if (open_.empty()) return Refuse("no element is open");
  open_.pop_back();
}

void XmlWriter::WriteEndDocument() {
  open_.clear();
}

}  // namespace engine

// A forward-only XML writer (start element, attributes, text, end element) that
// builds a document and renders it as UTF-8 text; names and text are checked
// and escaped, so what it writes always parses back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml_document.h"

namespace engine {

class XmlWriter {
 public:
  XmlWriter();

  // <?xml version="1.0" encoding="utf-8"?>; only before the root element.
  void WriteStartDocument();
  // A second root element, or a name that is not an XML name, is refused.
  void WriteStartElement(std::string_view name);
  // On the element most recently started and not yet ended.
  void WriteAttributeString(std::string_view name, std::string_view value);
  // Text inside the open element.
  void WriteString(std::string_view text);
  // <name>text</name> inside the open element (or as the root).
  void WriteElementString(std::string_view name, std::string_view text);
  void WriteEndElement();
  // Ends every open element.
  void WriteEndDocument();

  // False once a call was refused (each refusal writes one log line).
  bool Ok() const { return ok_; }
  int Depth() const { return static_cast<int>(open_.size()); }
  const XmlDocument& Document() const { return doc_; }
  std::string ToString(std::string_view indent = "  ") const { return doc_.Save(indent); }

 private:
  void Refuse(const std::string& why);

  XmlDocument doc_;
  std::vector<XmlNode> open_;
  bool ok_ = true;
};

}  // namespace engine

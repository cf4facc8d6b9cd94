// A small XML DOM for data files: documents parsed from text, bytes or files
// (with the parser's message and position on failure), node handles to read and
// edit names, text, attributes and children, XPath selection of nodes, and
// saving as UTF-8 with a chosen indentation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct XmlTree;
struct XmlNodeRecord;  // opaque; the parser's node
}  // namespace detail

enum class XmlNodeType {
  Null,
  Document,
  Element,
  Text,
  CData,
  Comment,
  Declaration,
  ProcessingInstruction,
  Doctype
};

// A handle to a node. It keeps its document alive; it is empty when a lookup
// found nothing, and every call on an empty handle answers empty or false.
// Removing a node invalidates the handles to it and to its descendants.
class XmlNode {
 public:
  XmlNode() = default;

  explicit operator bool() const { return node_ != nullptr; }
  bool IsEmpty() const { return node_ == nullptr; }
  XmlNodeType Type() const;
  bool IsElement() const { return Type() == XmlNodeType::Element; }
  bool operator==(const XmlNode& other) const { return node_ == other.node_; }

  // Element (or declaration, processing instruction) name.
  std::string Name() const;
  // Refused, with one log line, when `name` is not an XML name.
  bool SetName(std::string_view name);

  // The node's own value: the text of a text, CDATA or comment node; empty for an element.
  std::string Value() const;
  bool SetValue(std::string_view value);
  // The text and CDATA of every descendant, concatenated in document order.
  std::string InnerText() const;
  // Replaces the children of an element by one text node (or sets a text node's value).
  bool SetInnerText(std::string_view text);

  std::optional<std::string> Attribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const { return Attribute(name).has_value(); }
  // Adds or replaces; refused, with one log line, for a name that is not an XML name.
  bool SetAttribute(std::string_view name, std::string_view value);
  bool RemoveAttribute(std::string_view name);
  // (name, value) in document order.
  std::vector<std::pair<std::string, std::string>> Attributes() const;

  XmlNode Parent() const;
  XmlNode FirstChild() const;
  XmlNode LastChild() const;
  XmlNode NextSibling() const;
  XmlNode PreviousSibling() const;
  // The first child element named `name`.
  XmlNode Child(std::string_view name) const;
  // The next sibling element named `name`.
  XmlNode NextSibling(std::string_view name) const;
  // Every child node, of any type.
  std::vector<XmlNode> Children() const;
  // The child elements named `name`.
  std::vector<XmlNode> Children(std::string_view name) const;

  // The first node matching an XPath expression relative to this node ("item",
  // "a/b[@id='2']", "//c"). A match that is an attribute answers empty; a
  // malformed expression answers empty with one log line.
  XmlNode SelectNode(std::string_view xpath) const;
  std::vector<XmlNode> SelectNodes(std::string_view xpath) const;

  // A new last child element; empty (and one log line) for a name that is not an XML name.
  XmlNode AppendChild(std::string_view name);
  XmlNode AppendText(std::string_view text);
  XmlNode AppendComment(std::string_view text);
  // Removes a direct child with its subtree.
  bool RemoveChild(const XmlNode& child);
  // Removes this node from its parent.
  bool Remove();

 private:
  friend class XmlDocument;
  XmlNode(std::shared_ptr<detail::XmlTree> tree, detail::XmlNodeRecord* node);

  std::shared_ptr<detail::XmlTree> tree_;
  detail::XmlNodeRecord* node_ = nullptr;
};

struct XmlParseResult {
  bool ok = false;
  std::string error;  // the parser's description, empty when ok
  size_t offset = 0;  // byte offset of the error in the input
  int line = 0;       // 1-based; 0 when unknown
  int column = 0;     // 1-based, in bytes

  explicit operator bool() const { return ok; }
  // "Start-end tags mismatch at line 3, column 7 (offset 25)".
  std::string Describe() const;
};

// Loading reports its failure in the result and writes no log line, so the
// caller names the file in its own message. A failed load leaves the document empty.
class XmlDocument {
 public:
  XmlDocument();
  XmlDocument(XmlDocument&&) noexcept = default;
  XmlDocument& operator=(XmlDocument&&) noexcept = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // UTF-8 text.
  XmlParseResult LoadString(std::string_view text);
  // A byte stream; the encoding is taken from its byte-order mark or declaration (UTF-8 by
  // default).
  XmlParseResult LoadBytes(std::span<const uint8_t> bytes);
  XmlParseResult LoadFile(const std::filesystem::path& file);

  // Lines nested deeper than this are indented as much as this, so the saved text stays
  // proportional to the document however deep it is.
  static constexpr unsigned kMaxIndentDepth = 64;

  // UTF-8 without a byte-order mark. One node per line, nested levels indented
  // by `indent` (up to kMaxIndentDepth levels); an empty indent writes everything
  // on one line. A declaration is written only when the document has one.
  std::string Save(std::string_view indent = "  ") const;
  // Replaces the file all at once (files::WriteAllText): a failed save keeps the old file.
  // False, with one log line, when it cannot be written.
  bool SaveFile(const std::filesystem::path& file, std::string_view indent = "  ") const;

  // The document node (parent of the declaration and the root element).
  XmlNode Document() const;
  // The root element; empty for an empty document.
  XmlNode Root() const;
  // Replaces the root element by a new, empty one.
  XmlNode CreateRoot(std::string_view name);
  // Puts <?xml version=… encoding=…?> first, replacing an existing declaration.
  XmlNode SetDeclaration(std::string_view version = "1.0", std::string_view encoding = "utf-8");
  void Clear();

 private:
  XmlParseResult Parse(const void* data, size_t size, bool utf8Only);

  std::shared_ptr<detail::XmlTree> tree_;
};

// True for a name the XML grammar allows for elements and attributes.
bool IsXmlName(std::string_view name);

}  // namespace engine

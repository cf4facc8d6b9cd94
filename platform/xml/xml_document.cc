/*
 * Wraps pugixml behind a document class and light node handles. A handle pairs a pointer into the
 * tree with shared ownership of that tree, so it stays usable after its document loads something
 * else or is cleared. Loading always starts a new tree, and the node methods then read or change
 * it in place. Saving goes through pugixml, except for indented output of very deep documents,
 * which a writer here produces with limited indentation. Lookups that find nothing give empty
 * handles, and calls on those return empty results or false instead of failing.
 */
#include "platform/xml/xml_document.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

#include "platform/core/folders.h"
#include "platform/core/log.h"

namespace engine {

namespace detail {
// Held by shared pointer from the document and from each non-empty handle; the nodes live exactly
// as long as this object.
struct XmlTree {
  pugi::xml_document doc;
};
}  // namespace detail

namespace {

// By default pugixml drops declarations, comments and processing instructions, so they are asked
// for here to survive a load and save. A document type is not asked for and is lost on load, as is
// text made only of white space between tags.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

// Only the pointer's type changes, in both directions. Null becomes pugixml's null node, whose
// accessors return empty values, which is why many methods below go without a null check of their
// own.
pugi::xml_node Raw(detail::XmlNodeRecord* node) {
  return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(node));
}

detail::XmlNodeRecord* Record(pugi::xml_node node) {
  return reinterpret_cast<detail::XmlNodeRecord*>(node.internal_object());
}

bool IsTextLike(pugi::xml_node_type t) {
  return t == pugi::node_pcdata || t == pugi::node_cdata;
}

// Every byte of a non-ASCII UTF-8 character is 0x80 or above, so such letters pass without being
// decoded. The parameter is unsigned because std::isalpha is undefined for negative values.
bool NameStart(unsigned char c) {
  return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
}

bool NameChar(unsigned char c) {
  return NameStart(c) || std::isdigit(c) || c == '-' || c == '.';
}

// The logged name is cut to 80 bytes and its control characters become "?", so a bad name cannot
// flood the log or break its line.
bool CheckName(std::string_view name, const char* what) {
  if (IsXmlName(name)) return true;
  std::string shown(name.substr(0, 80));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  Log::Error(std::string("xml: \"") + shown + "\" is not a valid " + what + " name");
  return false;
}

// True when some node lies more than `limit` elements deep (children of the root element are
// one deep), which is where an indented save would indent more than `limit` levels.
bool NestedDeeperThan(pugi::xml_node root, unsigned limit) {
  unsigned depth = 0;
  pugi::xml_node cur = root.first_child();
  while (cur) {
    if (cur.first_child()) {
      if (++depth > limit) return true;
      cur = cur.first_child();
      continue;
    }
    while (!cur.next_sibling()) {
      cur = cur.parent();
      // Tested before the decrement: the root's own children are at depth 0, and the unsigned
      // count would wrap.
      if (cur == root) return false;
      --depth;
    }
    cur = cur.next_sibling();
  }
  return false;
}

// Indented output that writes what pugixml writes, except that no line is indented more than
// XmlDocument::kMaxIndentDepth levels. Used only for documents nested deeper than that: pugixml
// indents every level, so their text would grow with the square of the depth.
class CappedIndentWriter {
 public:
  CappedIndentWriter(std::string_view indent, std::string& out) : indent_(indent), out_(out) {}

  // One loop goes down and back up the tree without recursion. `pending` says what the next tag
  // must write before itself: a line break, an indent, both or neither. For an element a that
  // holds only the text "hi", the opening tag asks for both, the text ignores that and sets none,
  // and so the closing tag follows on the same line.
  void Write(pugi::xml_node root) {
    enum : unsigned { kNewline = 1, kIndent = 2 };
    unsigned pending = kIndent;
    unsigned depth = 0;
    pugi::xml_node node = root;
    do {
      const pugi::xml_node_type type = node.type();
      if (IsTextLike(type)) {
        Simple(node);
        pending = 0;  // text keeps the tags around it on its line
      } else {
        if (pending & kNewline) out_ += '\n';
        if (pending & kIndent) Indent(depth);
        if (type == pugi::node_element) {
          pending = kNewline | kIndent;
          out_ += '<';
          out_ += Name(node.name());
          Attributes(node);
          if (node.first_child()) {
            out_ += '>';
            node = node.first_child();
            ++depth;
            // In a do loop this jumps to the condition, which holds because a child is never the
            // root.
            continue;
          }
          out_ += " />";
        } else if (type == pugi::node_document) {
          // No line break is asked for, so the output does not begin with a blank line. The
          // document adds no depth either, which leaves its children unindented.
          pending = kIndent;
          if (node.first_child()) {
            node = node.first_child();
            continue;
          }
        } else {
          Simple(node);
          pending = kNewline | kIndent;
        }
      }
      // On to the next node, closing the elements left behind.
      while (node != root) {
        if (node.next_sibling()) {
          node = node.next_sibling();
          break;
        }
        // The parent has no more children to visit, so its closing tag is due, one level further
        // out than they were. When the climb reaches the document there is no tag to write and
        // both loops end.
        node = node.parent();
        if (node.type() == pugi::node_element) {
          --depth;
          if (pending & kNewline) out_ += '\n';
          if (pending & kIndent) Indent(depth);
          out_ += "</";
          out_ += Name(node.name());
          out_ += '>';
          pending = kNewline | kIndent;
        }
      }
    } while (node != root);
    // Ends the last line, unless the output finished with text, where a line break would become
    // part of the content.
    if (pending & kNewline) out_ += '\n';
  }

 private:
  // pugixml writes the same placeholder for a node without a name.
  static std::string_view Name(const char* name) { return *name ? name : ":anonymous"; }

  // The cap applies only here; the caller's depth goes on counting the true level, so the
  // indentation is right again on the way back up.
  void Indent(unsigned depth) {
    for (unsigned i = 0; i < std::min(depth, XmlDocument::kMaxIndentDepth); ++i) out_ += indent_;
  }

  // Quotes matter only inside attribute values, and ">" is replaced only in text. Control
  // characters become two-digit references, so a tab in an attribute is written as "&#09;"; in
  // text, tabs and line breaks stay as they are. In an attribute, a parser would turn a bare tab
  // or line break into a space.
  void Escaped(std::string_view text, bool attribute) {
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '&') {
        out_ += "&amp;";
      } else if (c == '<') {
        out_ += "&lt;";
      } else if (c == '>' && !attribute) {
        out_ += "&gt;";
      } else if (c == '"' && attribute) {
        out_ += "&quot;";
      } else if (u < 32 && (attribute || (c != '\t' && c != '\n' && c != '\r'))) {
        out_ += "&#";
        out_ += static_cast<char>('0' + u / 10);
        out_ += static_cast<char>('0' + u % 10);
        out_ += ';';
      } else {
        out_ += c;
      }
    }
  }

  void Attributes(pugi::xml_node node) {
    for (pugi::xml_attribute a : node.attributes()) {
      out_ += ' ';
      out_ += Name(a.name());
      out_ += "=\"";
      Escaped(a.value(), true);
      out_ += '"';
    }
  }

  // Writes `text` with every `bad` in it replaced by `fix`, so the node's end marker cannot
  // appear inside it.
  void Split(std::string_view text, std::string_view bad, std::string_view fix) {
    // The search resumes behind each match and never looks at what was written. That matters for
    // CDATA, whose replacement itself contains the sequence searched for and would otherwise be
    // found again without end.
    for (size_t at; (at = text.find(bad)) != std::string_view::npos;) {
      out_ += text.substr(0, at);
      out_ += fix;
      text.remove_prefix(at + bad.size());
    }
    out_ += text;
  }

  void Simple(pugi::xml_node node) {
    const std::string_view value = node.value();
    switch (node.type()) {
      case pugi::node_pcdata:
        Escaped(value, false);
        break;
      case pugi::node_cdata:
        // "]]>" ends one section after "]]" and starts the next with ">".
        out_ += "<![CDATA[";
        Split(value, "]]>", "]]]]><![CDATA[>");
        out_ += "]]>";
        break;
      case pugi::node_comment:
        // A "-" before another one or before the end would close the comment early.
        out_ += "<!--";
        // "a--b-" is written as "a- -b- ": the first dash is followed by another and the last one
        // ends the value, so both get a space.
        for (size_t i = 0; i < value.size(); ++i) {
          out_ += value[i];
          if (value[i] == '-' && (i + 1 == value.size() || value[i + 1] == '-')) out_ += ' ';
        }
        out_ += "-->";
        break;
      case pugi::node_pi:
        out_ += "<?";
        out_ += Name(node.name());
        if (!value.empty()) {
          out_ += ' ';
          // The end marker cannot be escaped inside an instruction, so a space is put between its
          // two characters.
          Split(value, "?>", "? >");
        }
        out_ += "?>";
        break;
      case pugi::node_declaration:
        out_ += "<?";
        out_ += Name(node.name());
        Attributes(node);
        out_ += "?>";
        break;
      case pugi::node_doctype:
        out_ += "<!DOCTYPE";
        if (!value.empty()) {
          out_ += ' ';
          out_ += value;
        }
        out_ += '>';
        break;
      default:
        break;
    }
  }

  std::string_view indent_;
  std::string& out_;
};
}  // namespace

// Checks bytes, not full XML rules: "a9" passes, while "9a", "a b" and an empty name do not. The
// empty case has to be settled first, as the rest starts at the second byte.
bool IsXmlName(std::string_view name) {
  if (name.empty() || !NameStart(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return NameChar(static_cast<unsigned char>(c)); });
}

// ---------------------------------------------------------------------------
// XmlNode

XmlNode::XmlNode(std::shared_ptr<detail::XmlTree> tree, detail::XmlNodeRecord* node)
    : tree_(node ? std::move(tree) : nullptr), node_(node) {}

// An empty handle has pugixml's null type and lands in the default case.
XmlNodeType XmlNode::Type() const {
  switch (Raw(node_).type()) {
    case pugi::node_document:
      return XmlNodeType::Document;
    case pugi::node_element:
      return XmlNodeType::Element;
    case pugi::node_pcdata:
      return XmlNodeType::Text;
    case pugi::node_cdata:
      return XmlNodeType::CData;
    case pugi::node_comment:
      return XmlNodeType::Comment;
    case pugi::node_declaration:
      return XmlNodeType::Declaration;
    case pugi::node_pi:
      return XmlNodeType::ProcessingInstruction;
    case pugi::node_doctype:
      return XmlNodeType::Doctype;
    default:
      return XmlNodeType::Null;
  }
}

std::string XmlNode::Name() const {
  return Raw(node_).name();
}

// The copy into a std::string gives pugixml the terminated text it needs, which a string_view does
// not promise; the other setters copy for the same reason.
bool XmlNode::SetName(std::string_view name) {
  if (!node_ || !CheckName(name, "node")) return false;
  return Raw(node_).set_name(std::string(name).c_str());
}

// An element's text sits in child nodes, not in its own value; InnerText collects it.
std::string XmlNode::Value() const {
  pugi::xml_node n = Raw(node_);
  return n.type() == pugi::node_element ? std::string() : std::string(n.value());
}

// Elements and documents are refused here, and pugixml refuses the other types that hold no value.
bool XmlNode::SetValue(std::string_view value) {
  pugi::xml_node n = Raw(node_);
  if (!n || n.type() == pugi::node_element || n.type() == pugi::node_document) return false;
  return n.set_value(std::string(value).c_str());
}

std::string XmlNode::InnerText() const {
  pugi::xml_node n = Raw(node_);
  if (!n) return {};
  if (IsTextLike(n.type())) return n.value();
  std::string text;
  // Iterative walk: deep documents must not exhaust the stack.
  pugi::xml_node cur = n.first_child();
  // Visits nodes in document order: down to the first child if there is one, else to the next
  // sibling, climbing until an ancestor has one. Text "a", an element holding "b" and text "c"
  // give "abc". Comments and instructions add nothing.
  while (cur) {
    if (IsTextLike(cur.type())) text += cur.value();
    if (cur.first_child()) {
      cur = cur.first_child();
      continue;
    }
    while (cur && cur != n && !cur.next_sibling()) cur = cur.parent();
    // Back at the starting node means its subtree is done; going on to its sibling would collect
    // text from outside it.
    if (!cur || cur == n) break;
    cur = cur.next_sibling();
  }
  return text;
}

// On an element this replaces all content, child elements and comments included, with a single
// text node, or with nothing when the text is empty. Text and CDATA nodes just take the new value,
// and other types are refused.
bool XmlNode::SetInnerText(std::string_view text) {
  pugi::xml_node n = Raw(node_);
  if (!n) return false;
  if (IsTextLike(n.type())) return n.set_value(std::string(text).c_str());
  if (n.type() != pugi::node_element) return false;
  while (n.first_child()) n.remove_child(n.first_child());
  if (text.empty()) return true;
  return n.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

// A missing attribute gives nullopt, which callers can tell from one that is present but empty.
std::optional<std::string> XmlNode::Attribute(std::string_view name) const {
  pugi::xml_node n = Raw(node_);
  if (!n) return std::nullopt;
  for (pugi::xml_attribute a : n.attributes())
    if (name == a.name()) return std::string(a.value());
  return std::nullopt;
}

bool XmlNode::SetAttribute(std::string_view name, std::string_view value) {
  pugi::xml_node n = Raw(node_);
  if (!n || n.type() != pugi::node_element || !CheckName(name, "attribute")) return false;
  std::string key(name);
  // An existing attribute is overwritten where it stands, so the order of attributes is kept; a
  // new one goes to the end.
  pugi::xml_attribute a = n.attribute(key.c_str());
  if (!a) a = n.append_attribute(key.c_str());
  return a.set_value(std::string(value).c_str());
}

bool XmlNode::RemoveAttribute(std::string_view name) {
  pugi::xml_node n = Raw(node_);
  return n && n.remove_attribute(std::string(name).c_str());
}

std::vector<std::pair<std::string, std::string>> XmlNode::Attributes() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (pugi::xml_attribute a : Raw(node_).attributes()) out.emplace_back(a.name(), a.value());
  return out;
}

// Like the other moves below, shares this handle's tree with the result; where there is no such
// node the constructor drops the tree, so an empty handle keeps no document alive. The parent of
// the root element is the document node.
XmlNode XmlNode::Parent() const {
  return {tree_, Record(Raw(node_).parent())};
}
XmlNode XmlNode::FirstChild() const {
  return {tree_, Record(Raw(node_).first_child())};
}
XmlNode XmlNode::LastChild() const {
  return {tree_, Record(Raw(node_).last_child())};
}
XmlNode XmlNode::NextSibling() const {
  return {tree_, Record(Raw(node_).next_sibling())};
}
XmlNode XmlNode::PreviousSibling() const {
  return {tree_, Record(Raw(node_).previous_sibling())};
}

XmlNode XmlNode::Child(std::string_view name) const {
  return {tree_, Record(Raw(node_).child(std::string(name).c_str()))};
}

// Skips siblings with other names, so a loop with Child and this call visits just the nodes of one
// name.
XmlNode XmlNode::NextSibling(std::string_view name) const {
  return {tree_, Record(Raw(node_).next_sibling(std::string(name).c_str()))};
}

std::vector<XmlNode> XmlNode::Children() const {
  std::vector<XmlNode> out;
  for (pugi::xml_node c : Raw(node_).children()) out.push_back({tree_, Record(c)});
  return out;
}

std::vector<XmlNode> XmlNode::Children(std::string_view name) const {
  std::vector<XmlNode> out;
  std::string key(name);
  for (pugi::xml_node c : Raw(node_).children(key.c_str())) out.push_back({tree_, Record(c)});
  return out;
}

// Evaluates the whole expression even though one match is used, so it costs as much as
// SelectNodes.
XmlNode XmlNode::SelectNode(std::string_view xpath) const {
  auto all = SelectNodes(xpath);
  return all.empty() ? XmlNode() : all.front();
}

// The expression is evaluated with this node as its context, so relative paths start here. A bad
// expression is logged and gives an empty list.
std::vector<XmlNode> XmlNode::SelectNodes(std::string_view xpath) const {
  std::vector<XmlNode> out;
  pugi::xml_node n = Raw(node_);
  if (!n) return out;
  try {
    pugi::xpath_query query(std::string(xpath).c_str());
    // Builds of pugixml without exceptions report a bad expression this way; the others throw and
    // end in the handler below.
    if (!query) {
      Log::Error("xml: bad XPath \"" + std::string(xpath) + "\": " + query.result().description());
      return out;
    }
    // XPath can match attributes too, but a handle can only stand for a node, so those matches are
    // passed over. An expression such as "count(item)" gives a number, not nodes, and throws.
    for (const pugi::xpath_node& match : query.evaluate_node_set(n))
      if (match.node() && !match.attribute()) out.push_back({tree_, Record(match.node())});
  } catch (const std::exception& e) {
    Log::Error("xml: bad XPath \"" + std::string(xpath) + "\": " + e.what());
    out.clear();
  }
  return out;
}

// The name is checked before anything is added, so a bad one leaves the tree unchanged. Node types
// that cannot have children give an empty handle.
XmlNode XmlNode::AppendChild(std::string_view name) {
  pugi::xml_node n = Raw(node_);
  if (!n || !CheckName(name, "element")) return {};
  return {tree_, Record(n.append_child(std::string(name).c_str()))};
}

// Where pugixml refuses the child, `c` is null, setting its value does nothing, and the result is
// an empty handle.
XmlNode XmlNode::AppendText(std::string_view text) {
  pugi::xml_node c = Raw(node_).append_child(pugi::node_pcdata);
  c.set_value(std::string(text).c_str());
  return {tree_, Record(c)};
}

XmlNode XmlNode::AppendComment(std::string_view text) {
  pugi::xml_node c = Raw(node_).append_child(pugi::node_comment);
  c.set_value(std::string(text).c_str());
  return {tree_, Record(c)};
}

bool XmlNode::RemoveChild(const XmlNode& child) {
  pugi::xml_node n = Raw(node_);
  pugi::xml_node c = Raw(child.node_);
  // Only a direct child is removed; a deeper descendant or a node of another tree gives false.
  return n && c && c.parent() == n && n.remove_child(c);
}

bool XmlNode::Remove() {
  pugi::xml_node n = Raw(node_);
  pugi::xml_node parent = n.parent();
  // A document node has no parent and so cannot be removed.
  if (!n || !parent || !parent.remove_child(n)) return false;
  // The node is gone, so the handle is emptied and behaves like any other null one from here on.
  node_ = nullptr;
  tree_.reset();
  return true;
}

// ---------------------------------------------------------------------------
// XmlDocument

std::string XmlParseResult::Describe() const {
  if (ok) return "no error";
  std::string text = error;
  // Without a known line, as for input that is not UTF-8, only the offset is given.
  if (line > 0) text += " at line " + std::to_string(line) + ", column " + std::to_string(column);
  text += " (offset " + std::to_string(offset) + ")";
  return text;
}

XmlDocument::XmlDocument() : tree_(std::make_shared<detail::XmlTree>()) {}

XmlParseResult XmlDocument::Parse(const void* data, size_t size, bool utf8Only) {
  // Handles to the old content keep it alive; the document starts a fresh tree.
  tree_ = std::make_shared<detail::XmlTree>();
  // pugixml copies the input, so the caller's buffer may go once this returns.
  pugi::xml_parse_result r = tree_->doc.load_buffer(
      data, size, kParseOptions, utf8Only ? pugi::encoding_utf8 : pugi::encoding_auto);
  XmlParseResult result;
  result.ok = static_cast<bool>(r);
  if (result.ok) return result;
  result.error = r.description();
  result.offset = r.offset > 0 ? static_cast<size_t>(r.offset) : 0;
  if (r.encoding == pugi::encoding_utf8) {
    const char* bytes = static_cast<const char*>(data);
    size_t end = std::min(result.offset, size);
    result.line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < end; ++i)
      if (bytes[i] == '\n') {
        ++result.line;
        lineStart = i + 1;
      }
    result.column = static_cast<int>(end - lineStart) + 1;
  }
  // pugixml keeps what it parsed before the error; dropping it means a failed load leaves an empty
  // document, not half of one.
  tree_->doc.reset();
  return result;
}

XmlParseResult XmlDocument::LoadString(std::string_view text) {
  // Text in memory is taken as UTF-8 whatever encoding its declaration names; LoadBytes lets
  // pugixml detect the encoding from the data.
  return Parse(text.data(), text.size(), true);
}

XmlParseResult XmlDocument::LoadBytes(std::span<const uint8_t> bytes) {
  return Parse(bytes.data(), bytes.size(), false);
}

XmlParseResult XmlDocument::LoadFile(const std::filesystem::path& file) {
  // Binary mode keeps line ends untouched, so error offsets match the bytes of the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // An unreadable file empties the document just as a parse error does, so old content is not
    // mistaken for the new.
    tree_ = std::make_shared<detail::XmlTree>();
    XmlParseResult result;
    result.error = "cannot read the file";
    return result;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return LoadBytes(bytes);
}

std::string XmlDocument::Save(std::string_view indent) const {
  if (!tree_) return {};
  // With two spaces a level, 1000 elements nested in one another would need 999,000 spaces for the
  // opening tags alone. Without an indent there is no such growth, so that case stays with pugixml
  // at any depth.
  if (!indent.empty() && NestedDeeperThan(tree_->doc, kMaxIndentDepth)) {
    std::string text;
    CappedIndentWriter(indent, text).Write(tree_->doc);
    return text;
  }
  std::ostringstream out;
  // Stops pugixml from adding a declaration of its own; one that is in the tree is still written.
  unsigned flags = pugi::format_no_declaration;
  flags |= indent.empty() ? pugi::format_raw : pugi::format_indent;
  tree_->doc.save(out, std::string(indent).c_str(), flags, pugi::encoding_utf8);
  return out.str();
}

bool XmlDocument::SaveFile(const std::filesystem::path& file, std::string_view indent) const {
  return files::WriteAllText(file, Save(indent));
}

XmlNode XmlDocument::Document() const {
  if (!tree_) return {};
  return {tree_, Record(tree_->doc)};
}

XmlNode XmlDocument::Root() const {
  if (!tree_) return {};
  // The first element at the top level, past any declaration or comments; an empty document gives
  // an empty handle.
  return {tree_, Record(tree_->doc.document_element())};
}

XmlNode XmlDocument::CreateRoot(std::string_view name) {
  // Checked first, so a bad name does not cost the document its present root.
  if (!CheckName(name, "element")) return {};
  if (!tree_) tree_ = std::make_shared<detail::XmlTree>();
  // Only the old root element goes. A declaration and top-level comments stay, and the new root is
  // added after them.
  if (pugi::xml_node old = tree_->doc.document_element()) tree_->doc.remove_child(old);
  return {tree_, Record(tree_->doc.append_child(std::string(name).c_str()))};
}

XmlNode XmlDocument::SetDeclaration(std::string_view version, std::string_view encoding) {
  if (!tree_) tree_ = std::make_shared<detail::XmlTree>();
  pugi::xml_document& doc = tree_->doc;
  for (pugi::xml_node c = doc.first_child(); c;) {
    // Fetched before the removal, after which `c` can no longer lead to its sibling.
    pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_declaration) doc.remove_child(c);
    c = next;
  }
  // XML allows a declaration only at the very start, and wants its version before the encoding.
  pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
  decl.append_attribute("version").set_value(std::string(version).c_str());
  if (!encoding.empty()) decl.append_attribute("encoding").set_value(std::string(encoding).c_str());
  return {tree_, Record(decl)};
}

void XmlDocument::Clear() {
  // A new tree instead of emptying the old one, so handles already given out keep their content.
  tree_ = std::make_shared<detail::XmlTree>();
}

}  // namespace engine

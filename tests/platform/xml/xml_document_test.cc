/*
 * Checks the XML document wrapper and the element-by-element writer by feeding them literal or
 * generated input and comparing what comes back. Nodes are reached from a document by name, by
 * position or by XPath, then read or edited, and saved text is loaded again to show that nothing
 * was lost. Two tests use input thousands of levels deep to keep output size and stack use in
 * bounds, and one compares the saved text with pugixml's own. Where logging matters, a log capture
 * is opened just before the calls whose messages it counts.
 */
#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "platform/core/log.h"
#include "platform/xml/xml_writer.h"

namespace engine {
namespace {

// Mixes a comment, attributes, an escaped ampersand, nested markup and a CDATA section. Non-ASCII
// text is spelled as UTF-8 bytes, so the expected values do not depend on the encoding of the
// source file.
const char* kConfig =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<config version=\"2\">\n"
    "  <!-- scene data -->\n"
    "  <player name=\"\xED\x94\x8C\xEB\xA0\x88\xEC\x9D\xB4\xEC\x96\xB4\" level=\"3\">\n"
    "    <position>1 2 3</position>\n"
    "    <title>\xE7\x8B\x99\xE5\x87\xBB\xE6\x89\x8B &amp; <b>friend</b></title>\n"
    "  </player>\n"
    "  <player name=\"Bo\" level=\"7\"><![CDATA[<raw>]]></player>\n"
    "</config>\n";

// Reads one fixed document by every route: direct access, sibling steps, XPath, and calls on nodes
// that do not exist.
TEST(XmlDocumentTest, ReadsAttributesNestedNodesAndUtf8Text) {
  XmlDocument doc;
  XmlParseResult result = doc.LoadString(kConfig);
  ASSERT_TRUE(result) << result.Describe();

  XmlNode root = doc.Root();
  EXPECT_EQ(root.Name(), "config");
  EXPECT_EQ(root.Attribute("version"), "2");
  EXPECT_FALSE(root.Attribute("missing"));

  auto players = root.Children("player");
  ASSERT_EQ(players.size(), 2u);
  XmlNode first = players[0];
  EXPECT_EQ(first.Attribute("name"), "\xED\x94\x8C\xEB\xA0\x88\xEC\x9D\xB4\xEC\x96\xB4");
  EXPECT_EQ(first.Attributes(),
            (std::vector<std::pair<std::string, std::string>>{
                {"name", "\xED\x94\x8C\xEB\xA0\x88\xEC\x9D\xB4\xEC\x96\xB4"}, {"level", "3"}}));
  EXPECT_EQ(first.Child("position").InnerText(), "1 2 3");
  // InnerText joins the text of all descendants in document order with entities decoded: the
  // title's own text ending in "& ", then "friend" from inside <b>.
  EXPECT_EQ(first.Child("title").InnerText(), "\xE7\x8B\x99\xE5\x87\xBB\xE6\x89\x8B & friend");
  EXPECT_EQ(first.NextSibling("player"), players[1]);
  EXPECT_EQ(players[1].InnerText(), "<raw>");
  EXPECT_EQ(first.Child("position").FirstChild().Type(), XmlNodeType::Text);
  EXPECT_EQ(first.Child("position").FirstChild().Value(), "1 2 3");
  EXPECT_TRUE(first.Child("position").Value().empty()) << "an element has no value of its own";

  EXPECT_EQ(root.SelectNode("player[@level='7']"), players[1]);
  // An absolute path starts at the document, so the step /config has to be spelled out, while the
  // query on root above is relative to <config>.
  EXPECT_EQ(doc.Document().SelectNode("/config/player/position").InnerText(), "1 2 3");
  EXPECT_EQ(root.SelectNodes("//b").size(), 1u);
  EXPECT_FALSE(root.SelectNode("nothing"));
  EXPECT_FALSE(root.SelectNode("player/@name")) << "attributes are not nodes here";

  // The capture starts after the queries that merely found nothing, so the single error counted
  // here belongs to the malformed XPath expression.
  LogCapture log;
  EXPECT_FALSE(root.SelectNode("player[@level="));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);

  // A missing node can still be used: reads on it give empty results and an append gives another
  // empty node, so a chain of lookups needs only one check at its end.
  XmlNode none = root.Child("missing");
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Child("x").InnerText(), "");
  EXPECT_FALSE(none.Attribute("a"));
  EXPECT_FALSE(none.AppendChild("x"));
}

// Builds a tree in code, edits it after the fact, and pins the exact text for indented and compact
// output before reloading both.
TEST(XmlDocumentTest, BuiltDocumentSavesAndLoadsBackTheSame) {
  XmlDocument doc;
  doc.SetDeclaration();
  XmlNode root = doc.CreateRoot("save");
  XmlNode stage = root.AppendChild("stage");
  stage.SetAttribute("index", "4");
  stage.SetAttribute("label", "a \"quoted\" <value> & more");
  stage.AppendChild("name").SetInnerText("\xE7\xAC\xAC\xE4\xB8\x80\xE5\x85\xB3");
  XmlNode empty = root.AppendChild("empty");
  root.AppendChild("temp");

  // These edits come after the nodes were built, so the saved text must show index 5 instead of 4,
  // <blank> for <empty>, and no <temp> at all.
  EXPECT_TRUE(root.RemoveChild(root.Child("temp")));
  EXPECT_TRUE(stage.SetAttribute("index", "5"));
  EXPECT_TRUE(empty.SetName("blank"));

  // In attribute values the quote, "<" and "&" are escaped but ">" is left as it is. An element
  // without children closes itself, with a space before the slash in indented output only.
  EXPECT_EQ(doc.Save("  "),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<save>\n"
            "  <stage index=\"5\" label=\"a &quot;quoted&quot; &lt;value> &amp; more\">\n"
            "    <name>\xE7\xAC\xAC\xE4\xB8\x80\xE5\x85\xB3</name>\n"
            "  </stage>\n"
            "  <blank />\n"
            "</save>\n");
  // An empty indent string selects compact output: no line breaks, not even after the declaration
  // or at the end.
  EXPECT_EQ(doc.Save(""),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><save><stage index=\"5\" label=\"a "
            "&quot;quoted&quot; &lt;value> &amp; more\"><name>\xE7\xAC\xAC\xE4\xB8\x80\xE5"
            "\x85\xB3</name></stage><blank/></save>");

  // Saving the reloaded copy with two spaces must match the original whichever way it was first
  // written, so whitespace used only for layout must not come back as text nodes.
  for (const char* indent : {"\t", ""}) {
    XmlDocument back;
    ASSERT_TRUE(back.LoadString(doc.Save(indent)));
    EXPECT_EQ(back.Save("  "), doc.Save("  "));
    EXPECT_EQ(back.Root().Child("stage").Attribute("label"), "a \"quoted\" <value> & more");
  }

  // No declaration is invented when the document has none; a file round-trips too.
  XmlDocument plain;
  plain.CreateRoot("a").AppendText("x");
  EXPECT_EQ(plain.Save(), "<a>x</a>\n");
  auto file = std::filesystem::temp_directory_path() / "longshot-xml-roundtrip.xml";
  ASSERT_TRUE(doc.SaveFile(file));
  XmlDocument fromFile;
  ASSERT_TRUE(fromFile.LoadFile(file));
  EXPECT_EQ(fromFile.Save(), doc.Save());
  std::filesystem::remove(file);
}

// Each case starts from a document that already has a root, so an empty root after the failure
// proves that the old content was dropped.
TEST(XmlDocumentTest, MalformedInputReportsTheErrorAndLeavesTheDocumentEmpty) {
  struct Case {
    const char* text;
    int line;
  };
  for (const Case& c : {Case{"<a>\n  <b>text</c>\n</a>", 2}, Case{"", 1},
                        Case{"<a attr=novalue/>", 1}, Case{"<a><b></a>", 1}}) {
    SCOPED_TRACE(c.text);
    XmlDocument doc;
    doc.CreateRoot("old");
    LogCapture log;
    XmlParseResult result = doc.LoadString(c.text);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.line, c.line);
    EXPECT_NE(result.Describe().find("offset"), std::string::npos);
    EXPECT_FALSE(doc.Root());
    EXPECT_EQ(log.Count(LogLevel::Info), 0u) << "the caller reports the failure";
  }

  // A file that cannot be opened comes back through the same result type, with a message, as a
  // parse error does.
  XmlDocument doc;
  XmlParseResult missing = doc.LoadFile("/nonexistent/longshot.xml");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.error.empty());
}

// `depth` nested <w> elements around `inner`.
std::string Nested(int depth, std::string_view inner) {
  // Adds 7 bytes per level and no whitespace, so the result has the same form as compact output.
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<w>";
  text += inner;
  for (int i = 0; i < depth; ++i) text += "</w>";
  return text;
}

TEST(XmlDocumentTest, DeepDocumentsSaveInProportionToTheirSize) {
  // The root counts as the first level, so the loop starts at 1 and the tree has exactly `depth`
  // elements.
  auto build = [](int depth) {
    XmlDocument doc;
    XmlNode node = doc.CreateRoot("level");
    for (int i = 1; i < depth; ++i) node = node.AppendChild("level");
    node.SetAttribute("deepest", "yes");
    node.AppendText("bottom");
    return doc;
  };
  const XmlDocument doc = build(5000);
  // Each level takes 15 bytes for its two tags; the attribute adds 14 and the text 6, so 5,000
  // levels make 75,020 bytes and the limit below is about 3 MB.
  const std::string compact = doc.Save("");
  const std::string indented = doc.Save("  ");
  // Indenting every level would make this about 2,000 times the compact text (50 MB).
  EXPECT_LT(indented.size(), 40 * compact.size());
  // Past the cap each further level costs a fixed number of bytes. The levels above the cap cost
  // less, so doubling the depth gives slightly more than double the size, hence 2.01 and not 2.
  EXPECT_LT(build(10000).Save("  ").size(), 2.01 * indented.size())
      << "twice as deep, twice as big";

  // Every line is indented at most as far as the deepest indented level.
  const std::string deepest(2 * XmlDocument::kMaxIndentDepth, ' ');
  std::istringstream lines(indented);
  int capped = 0;
  for (std::string line; std::getline(lines, line);) {
    size_t indent = line.find_first_not_of(' ');
    // A blank line would give npos here and fail too, so this also rules out empty lines.
    ASSERT_LE(indent, deepest.size()) << line;
    capped += indent == deepest.size();
  }
  // The 4,999 outer levels have an opening and a closing line each and the innermost has one,
  // 9,999 in all. Two lines per level above the cap are indented less, so more than 9,000 at the
  // cap means a cap below 500.
  EXPECT_GT(capped, 9000);
  EXPECT_NE(indented.find("\n" + deepest + "<level deepest=\"yes\">bottom</level>\n"),
            std::string::npos);

  XmlDocument back;
  ASSERT_TRUE(back.LoadString(indented));
  EXPECT_EQ(back.Save(""), compact);
}

// Takes pugixml's indented output as the truth, shortens its indentation to the cap, and requires
// the saved text to match byte for byte.
TEST(XmlDocumentTest, PastTheIndentCapTheTextIsPugixmlsWithLessIndentation) {
  // Every kind of node, escapes and mixed content, below the capped level and at the top.
  const std::string content =
      "<item id=\"1\" label=\"a &quot;q&quot; &lt;b&gt; &amp; 'c'\" ctl=\"x&#9;y&#10;&#1;\">"
      "<name>fish &amp; chips &lt;hot&gt; \xE7\x8B\x99 &#2;</name>"
      "<empty/><empty a=\"\"/>"
      "<mixed>before<b>bold</b>after</mixed><tail>t<i/></tail>"
      "<!-- a--b---c- --><!----><![CDATA[x]]]]><![CDATA[>y]]><![CDATA[]]>"
      "<?pi value ?\?> more?><?bare?>"
      "<inner><deeper>text</deeper><deeper/></inner>"
      "</item><after/>";
  // Six levels more than the cap put all of the content past it, while the comment and the closing
  // instruction stay at the top level, where indentation is untouched.
  const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- top -->" +
                           Nested(XmlDocument::kMaxIndentDepth + 6, content) + "<?end?>";
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadString(text));

  pugi::xml_document reference;
  // The default flags drop declarations, comments and processing instructions, so they are asked
  // for here; otherwise the reference tree would lack nodes that the saved text has.
  ASSERT_TRUE(reference.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration |
                                                      pugi::parse_comments | pugi::parse_pi));
  // A comment ending in "-" can only be made in code.
  doc.Root().SelectNode("//inner").AppendComment("ends-");
  reference.select_node("//inner").node().append_child(pugi::node_comment).set_value("ends-");
  for (std::string indent : {"  ", "\t"}) {
    SCOPED_TRACE(indent);
    std::ostringstream out;
    // The flag only stops pugixml from adding a declaration of its own; the parsed one is a node
    // and is still written.
    reference.save(out, indent.c_str(), pugi::format_indent | pugi::format_no_declaration);
    std::string expected;
    std::istringstream lines(out.str());
    // Counted in characters, so it is twice the depth for two spaces and equal to it for a tab.
    // The trimming below needs an indent made of one repeated character.
    const size_t cap = indent.size() * XmlDocument::kMaxIndentDepth;
    for (std::string line; std::getline(lines, line);) {
      size_t at = line.find_first_not_of(indent[0]);
      // Drops only what exceeds the cap: a line six levels past it has 12 extra spaces and loses
      // those 12, while a line at or above the cap is kept whole.
      expected += line.substr(at > cap ? at - cap : 0) + "\n";
    }
    EXPECT_EQ(doc.Save(indent), expected);
  }
}

// Runs loading, XPath, text collection, both kinds of saving and the document's destruction on a
// thread with a 256 KB stack.
TEST(XmlDocumentTest, DeepNestingNeverExhaustsTheStack) {
  // On a small stack, so that work done level by level in recursion would overflow it.
  struct Run {
    // The input is built by the calling thread, and the results are stored here so that the checks
    // can run there too.
    std::string text = Nested(30000, "<leaf>x</leaf>");
    bool loaded = false;
    std::string leaf, inner;
    size_t indented = 0, compact = 0;
  } run;
  // The lambda captures nothing, since only then does it convert to the plain function pointer
  // that pthread_create takes; its data comes through the argument.
  auto body = [](void* arg) -> void* {
    auto& r = *static_cast<Run*>(arg);
    XmlDocument doc;
    r.loaded = static_cast<bool>(doc.LoadString(r.text));
    r.leaf = doc.Root().SelectNode("//leaf").Name();
    r.inner = doc.Root().InnerText();
    r.indented = doc.Save("  ").size();
    r.compact = doc.Save("").size();
    return nullptr;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Spread over 30,000 levels this leaves under 9 bytes a level, so a walk that keeps a stack
  // frame for each level cannot fit.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, body, &run), 0);
  // The join must come before the results are read, and it keeps `run` alive for as long as the
  // thread uses it.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(run.loaded);
  EXPECT_EQ(run.leaf, "leaf");
  EXPECT_EQ(run.inner, "x");
  // The input has no layout whitespace, so compact output must have its exact length: 30,000 times
  // 7 plus 14, or 210,014 bytes.
  EXPECT_EQ(run.compact, run.text.size());
  // The limit is about 21 MB; indenting every level in full would take about 1.8 GB.
  EXPECT_LT(run.indented, 100 * run.compact);
}

TEST(XmlDocumentTest, BytesAreDecodedByTheirByteOrderMark) {
  // "<r>é</r>" as UTF-16LE with a byte-order mark, and as UTF-8 with one.
  const std::vector<uint8_t> utf16 = {0xFF, 0xFE, '<', 0,   'r', 0,   '>', 0,   0xE9,
                                      0,    '<',  0,   '/', 0,   'r', 0,   '>', 0};
  const std::vector<uint8_t> utf8 = {0xEF, 0xBB, 0xBF, '<', 'r', '>',
                                     0xC3, 0xA9, '<',  '/', 'r', '>'};
  // Both encodings must end as the same UTF-8 text, and the byte-order mark must appear neither in
  // the text nor in the output.
  for (const auto& bytes : {utf16, utf8}) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes));
    EXPECT_EQ(doc.Root().InnerText(), "\xC3\xA9");
    EXPECT_EQ(doc.Save(""), "<r>\xC3\xA9</r>");
  }
}

// Names are checked when they are set: each refused call returns false and logs an error, and the
// existing root stays usable.
TEST(XmlDocumentTest, NamesThatWouldBreakTheOutputAreRefused) {
  XmlDocument doc;
  XmlNode root = doc.CreateRoot("root");
  LogCapture log;
  EXPECT_FALSE(root.AppendChild("a b"));
  EXPECT_FALSE(root.AppendChild("x><script"));
  EXPECT_FALSE(root.AppendChild("1st"));
  EXPECT_FALSE(root.SetAttribute("on=\"x\"", "v"));
  EXPECT_FALSE(doc.CreateRoot(""));
  EXPECT_EQ(log.Count(LogLevel::Error), 5u);
  // Colons, hyphens, digits, dots and underscores are accepted after the first letter, and
  // non-ASCII letters may start a name.
  EXPECT_TRUE(root.AppendChild("ns:item-2.b_c"));
  EXPECT_TRUE(root.AppendChild("\xE5\x90\x8D"));
  XmlDocument back;
  EXPECT_TRUE(back.LoadString(doc.Save()));
}

// The writer keeps a current element: attributes and children go to the one opened last, and
// ending it returns to its parent.
TEST(XmlWriterTest, WritesNestedElementsWithAttributesAndEscapedText) {
  XmlWriter writer;
  writer.WriteStartDocument();
  writer.WriteStartElement("rows");
  writer.WriteStartElement("row");
  writer.WriteAttributeString("id", "1");
  writer.WriteElementString("position", "1,2,3");
  writer.WriteElementString("label", "fish & chips <hot>");
  writer.WriteEndElement();
  writer.WriteElementString("flag", "True");
  // Only <row> was closed explicitly, so ending the document also has to close <rows>.
  writer.WriteEndDocument();
  EXPECT_TRUE(writer.Ok());
  EXPECT_EQ(writer.ToString(""),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><rows><row id=\"1\"><position>1,2,3"
            "</position><label>fish &amp; chips &lt;hot&gt;</label></row><flag>True</flag>"
            "</rows>");

  // Once the document has ended, a second root, an unmatched end and loose text are errors. They
  // clear Ok() but leave the finished tree as it was.
  LogCapture log;
  writer.WriteStartElement("second-root");
  writer.WriteEndElement();
  writer.WriteString("stray");
  EXPECT_FALSE(writer.Ok());
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
  EXPECT_EQ(writer.Document().Root().Name(), "rows");
}

}  // namespace
}  // namespace engine

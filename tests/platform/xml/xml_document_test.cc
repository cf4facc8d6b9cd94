#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/xml/xml_writer.h"

namespace engine {
namespace {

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
  EXPECT_EQ(first.Child("title").InnerText(), "\xE7\x8B\x99\xE5\x87\xBB\xE6\x89\x8B & friend");
  EXPECT_EQ(first.NextSibling("player"), players[1]);
  EXPECT_EQ(players[1].InnerText(), "<raw>");
  EXPECT_EQ(first.Child("position").FirstChild().Type(), XmlNodeType::Text);
  EXPECT_EQ(first.Child("position").FirstChild().Value(), "1 2 3");
  EXPECT_TRUE(first.Child("position").Value().empty()) << "an element has no value of its own";

  EXPECT_EQ(root.SelectNode("player[@level='7']"), players[1]);
  EXPECT_EQ(doc.Document().SelectNode("/config/player/position").InnerText(), "1 2 3");
  EXPECT_EQ(root.SelectNodes("//b").size(), 1u);
  EXPECT_FALSE(root.SelectNode("nothing"));
  EXPECT_FALSE(root.SelectNode("player/@name")) << "attributes are not nodes here";

  LogCapture log;
  EXPECT_FALSE(root.SelectNode("player[@level="));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);

  XmlNode none = root.Child("missing");
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Child("x").InnerText(), "");
  EXPECT_FALSE(none.Attribute("a"));
  EXPECT_FALSE(none.AppendChild("x"));
}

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

  EXPECT_TRUE(root.RemoveChild(root.Child("temp")));
  EXPECT_TRUE(stage.SetAttribute("index", "5"));
  EXPECT_TRUE(empty.SetName("blank"));

  EXPECT_EQ(doc.Save("  "),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<save>\n"
            "  <stage index=\"5\" label=\"a &quot;quoted&quot; &lt;value> &amp; more\">\n"
            "    <name>\xE7\xAC\xAC\xE4\xB8\x80\xE5\x85\xB3</name>\n"
            "  </stage>\n"
            "  <blank />\n"
            "</save>\n");
  EXPECT_EQ(doc.Save(""),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><save><stage index=\"5\" label=\"a "
            "&quot;quoted&quot; &lt;value> &amp; more\"><name>\xE7\xAC\xAC\xE4\xB8\x80\xE5"
            "\x85\xB3</name></stage><blank/></save>");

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

  XmlDocument doc;
  XmlParseResult missing = doc.LoadFile("/nonexistent/longshot.xml");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.error.empty());
}

TEST(XmlDocumentTest, BytesAreDecodedByTheirByteOrderMark) {
  // "<r>é</r>" as UTF-16LE with a byte-order mark, and as UTF-8 with one.
  const std::vector<uint8_t> utf16 = {0xFF, 0xFE, '<', 0,   'r', 0,   '>', 0,   0xE9,
                                      0,    '<',  0,   '/', 0,   'r', 0,   '>', 0};
  const std::vector<uint8_t> utf8 = {0xEF, 0xBB, 0xBF, '<', 'r', '>',
                                     0xC3, 0xA9, '<',  '/', 'r', '>'};
  for (const auto& bytes : {utf16, utf8}) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes));
    EXPECT_EQ(doc.Root().InnerText(), "\xC3\xA9");
    EXPECT_EQ(doc.Save(""), "<r>\xC3\xA9</r>");
  }
}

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
  EXPECT_TRUE(root.AppendChild("ns:item-2.b_c"));
  EXPECT_TRUE(root.AppendChild("\xE5\x90\x8D"));
  XmlDocument back;
  EXPECT_TRUE(back.LoadString(doc.Save()));
}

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
  writer.WriteEndDocument();
  EXPECT_TRUE(writer.Ok());
  EXPECT_EQ(writer.ToString(""),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><rows><row id=\"1\"><position>1,2,3"
            "</position><label>fish &amp; chips &lt;hot&gt;</label></row><flag>True</flag>"
            "</rows>");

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

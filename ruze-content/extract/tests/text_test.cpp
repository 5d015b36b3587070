// Decoding, markup and RTF, case by case.

#include <gmock/gmock.h>

#include <string>

#include "ruze-content/extract/encoding.h"
#include "ruze-content/extract/markup.h"
#include "ruze-content/extract/rtf.h"
#include "ruze-content/extract/text.h"

namespace ruze::content {
namespace {

using namespace std::string_literals;

struct Case {
  std::string input;
  std::string expected;
};

TEST(DecodeText, ChoosesTheEncoding) {
  const Case cases[] = {
      {"A\0B\0C\0D\0"s, "ABCD"},
      {"\0A\0"s, "\0A\0"s},  // with no mark, UTF-16 needs four bytes
      {"\xEF\xBB\xBF", ""},
      {"\xFF\xFE", ""},
      {"\xFE\xFF\0\x41"s, "A"},
      {"\xC0", "Ą"},
      {"\xC4", ""},
      {"Šiąnakt\xE2\x82", "Šiąnakt"},
      {"ąčęėįšųūž\xFF", "ąčęėįšųūž\uFFFD"},
      {"ąčęėįšų\xFF",
       "\u00C4\u2026\u00C4\u00A8\u00C4\u2122\u00C4\u2014\u00C4\u00C6\u00C5\u00A1\u00C5\u00B3"
       "\u02D9"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(text::decode_text(input), expected);
}

TEST(PushBreak, PilesUpNoWhitespace) {
  const struct {
    std::string text;
    char separator;
    std::string expected;
  } cases[] = {
      {"a \t ", '\n', "a\n"}, {"a\n", '\n', "a\n"},   {"a\n", ' ', "a\n"},
      {"", '\n', ""},         {"a\r", '\n', "a\r\n"}, {"a", '\t', "a\t"},
  };
  for (auto [text, separator, expected] : cases) {
    text::push_break(text, separator);
    EXPECT_EQ(text, expected);
  }
}

TEST(DecodeEntities, KnowsNumbersAndNames) {
  const struct {
    std::string input;
    text::Markup markup;
    std::string expected;
  } cases[] = {
      {"&#65;&#x41;&#X41;&#+65;", text::Markup::Xml, "AAAA"},
      {"&#;&;&#x110000;&#xD800;", text::Markup::Xml, "&#;&;\uFFFD\uFFFD"},
      {"&nbsp;&Amp;", text::Markup::Xml, "&nbsp;&Amp;"},
      {"&nbsp;&Amp;&zcaron;", text::Markup::Html, "\u00A0&Amp;ž"},
      {"&#7;&#9;&#0;", text::Markup::Xml, " \t "},
      {"&abcdefghijkl;&lt", text::Markup::Xml, "&abcdefghijkl;&lt"},
  };
  for (const auto& [input, markup, expected] : cases) {
    std::string out;
    text::decode_entities(input, markup, out);
    EXPECT_EQ(out, expected) << input;
  }
}

TEST(MarkupToText, SeparatesBlocksAndCells) {
  const struct {
    std::string input;
    text::Markup markup;
    std::string expected;
  } cases[] = {
      {"<p>a</p><p>b</p>", text::Markup::Html, "a\nb\n"},
      {"<b>a</b><b>b</b>", text::Markup::Html, "ab"},
      {"<x>a</x><y>b</y>", text::Markup::Xml, "a b "},
      {"<table><tr><td>1</td><td>2</td></tr></table>", text::Markup::Html, "1\t2\t"},
      {"<script>if (a < b) x = '</b>';</SCRIPT >after", text::Markup::Html, "after"},
      {"a<style>p {}", text::Markup::Html, "a"},
      {"a<!-- <p> -->b<!--", text::Markup::Html, "ab"},
      {"<![CDATA[&amp;<p>]]>&amp;", text::Markup::Html, "&amp;<p>&"},
      {"<a title='>'>x</a>", text::Markup::Html, "x"},
      {"<h:p>a</h:p>b", text::Markup::Html, "a\nb"},
  };
  for (const auto& [input, markup, expected] : cases) {
    EXPECT_EQ(text::markup_to_text(input, markup), expected) << input;
  }
}

TEST(MarkupToText, PassesOverTheDeclarationsOfADocumentType) {
  // Entities that would multiply, and values, comments and instructions that hold "]>".
  const std::string laughs =
      R"(<?xml version="1.0"?><!DOCTYPE lolz [ <!ENTITY lol "lol"> <!ENTITY lol2 "&lol;&lol;">)"
      R"( <!ATTLIST lolz a CDATA ']>'> <!-- ]> --> <?note ]> ?> ]><lolz>&lol2;</lolz>)";
  const std::string html =
      R"(<!DOCTYPE html [<!ENTITY oak "ąžuolas"> <?note ]> ?>]><title>Oak</title><p>&oak;</p>)";
  const struct {
    std::string input;
    text::Markup markup;
    std::string expected;
  } cases[] = {
      {laughs, text::Markup::Xml, "&lol2; "},
      {html, text::Markup::Html, "Oak\n&oak;\n"},
      {R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "svg.dtd" [<!ENTITY a "]">]><s>a</s>)",
       text::Markup::Xml, "a "},
      {R"(<!DOCTYPE x SYSTEM "a>[b.dtd"><x>a</x>)", text::Markup::Xml, "a "},
      {R"(<!doctype html><p>a</p>)", text::Markup::Html, "a\n"},
      {R"(a<!DOCTYPE x [<!ENTITY b "c">)", text::Markup::Html, "a"},  // never closed
  };
  for (const auto& [input, markup, expected] : cases) {
    EXPECT_EQ(text::markup_to_text(input, markup), expected) << input;
  }
}

TEST(MakeHead, ShowsTheStartOnOneLine) {
  EXPECT_EQ(text::make_head("   \n Ąžuolas \t\r\n  medus  "), "Ąžuolas medus");
  EXPECT_EQ(text::make_head(std::string(5000, 'a')), std::string(2000, 'a'));
  // The space before the two thousandth character makes one more.
  EXPECT_EQ(text::make_head(std::string(1999, 'a') + " bc").size(), 2001U);
}

TEST(RtfToText, KeepsTheVisibleText) {
  const Case cases[] = {
      {R"({\rtf1\ansi Hello\par World})", "Hello\nWorld"},
      {R"({\rtf1{\fonttbl{\f1\fcharset186 X;}{\f2\fcharset0 Y;}}\f1\'c0\f2\'c0})", "ĄÀ"},
      {"{\\rtf1\\ansi\\ansicpg1257 \xC0\xE0}", "Ąą"},
      {R"({\u8364?\uc0\u8364?\u-3913?})", "€€?\uF0B7?"},
      {R"({\u-10179?\u-8704?})", "😀"},
      {R"({\'e9\'zz})", "ézz"},
      {R"({{\*\generator writer;}{\fldinst HYPERLINK x}{\fldrslt visible}})", "visible"},
      {"{\\bin4 \x01\x02}{x}", "x"},
      {R"(}after)", "after"},
      {R"({word  \par\par x})", "word\n\nx"},
      {R"({text{\*\footnote\pard note}})", "textnote"},
      {R"({\emdash\tab\~\_\bullet})", "\u2014\t\u00A0-\u2022"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(rtf::rtf_to_text(input), expected) << input;
}

}  // namespace
}  // namespace ruze::content

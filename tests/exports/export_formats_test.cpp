// The one table of export formats, as its readers rely on it: each type has exactly one row, the
// command line's words find their row and nothing else.
#include "exports/export_formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace exports {
namespace {

TEST(ExportFormats, EveryTypeHasOneRowWithAWriter) {
  std::set<ExportType> seen;
  for (const ExportFormat& format : ExportFormats()) {
    EXPECT_TRUE(seen.insert(format.type).second) << format.name;
    EXPECT_NE(format.writer, nullptr) << format.name;
  }
  for (int t = 0; t <= static_cast<int>(ExportType::xtClipboard); ++t) {
    const auto type = static_cast<ExportType>(t);
    EXPECT_TRUE(seen.count(type)) << t;
    EXPECT_EQ(FormatOf(type).type, type);
  }
}

TEST(ExportFormats, CommandLineWordsNameTheirRowOnly) {
  struct Case {
    const char* word;
    const ExportType* type;  // nullptr: no format
  };
  static constexpr ExportType kHtml = ExportType::xtHTML, kSylk = ExportType::xtSYLK, kTab = ExportType::xtTAB;
  for (const Case& c : {Case{"html", &kHtml}, Case{"htm", &kHtml}, Case{"sylk", &kSylk}, Case{"slk", &kSylk},
                        Case{"tab", &kTab}, Case{"HTML", nullptr}, Case{"", nullptr}, Case{"tmp", nullptr},
                        Case{"clipboard", nullptr}}) {
    const ExportFormat* found = FormatNamed(c.word);
    if (c.type == nullptr) {
      EXPECT_EQ(found, nullptr) << c.word;
    } else {
      ASSERT_NE(found, nullptr) << c.word;
      EXPECT_EQ(found->type, *c.type) << c.word;
    }
  }
  std::set<std::string> words;
  for (const ExportFormat& format : ExportFormats())
    for (const char* word : {format.cliWord, format.cliAlias})
      if (word) {
        EXPECT_TRUE(words.insert(word).second) << word;
      }
}

}  // namespace
}  // namespace exports

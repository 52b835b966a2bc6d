// The text link's cut to the field's length, where it is made: what the box is told to show is
// what the post stores, also when the cut text equals what the box held before.
#include "controls/text_control_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/memory_data_set.h"

namespace controls {
namespace {

using testing_support::MemoryDataSet;

struct TextLinkCut : testing::Test {
  TextLinkCut() : dataset({{"CODE", data::FieldType::String, 5}, {"COUNT", data::FieldType::Integer, 0}}), source(&dataset) {
    dataset.AddRow({std::string("ABCDE"), int64_t{0}});
    dataset.Open();
  }
  // A link over `field` that records every text it tells the box to show.
  void Bind(TextControlLink& link, const char* field) {
    link.SetDataSource(&source);
    link.SetFieldName(field);
    link.OnTextChanged = [this](const std::string& text) { shown.push_back(text); };
  }
  std::string Stored(size_t field) const { return std::get<std::string>(dataset.rows[0].values[field]); }

  MemoryDataSet dataset;
  data::DataSource source;
  std::vector<std::string> shown;
};

TEST_F(TextLinkCut, TypedTextIsCutToTheFieldAndTheBoxShowsWhatIsStored) {
  struct Case {
    const char* typed;
    CharCase charCase;
    const char* stored;  // also the last text the box was told to show
  };
  const Case cases[] = {
      {"XY", CharCase::Normal, "XY"},
      {"VWXYZ", CharCase::Normal, "VWXYZ"},        // exactly the field
      {"UVWXYZ", CharCase::Normal, "UVWXY"},       // one too many
      {"ABCDEF", CharCase::Normal, "ABCDE"},       // cut back to the text the box held: it must still be told
      {"d\xE9j\xE0vu!", CharCase::Upper, "D\xC9J\xC0V"},  // cut, then the case of ANSI letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dataset.rows[0].values[0] = std::string("ABCDE");
    dataset.Refresh();
    TextControlLink link;
    Bind(link, "CODE");
    link.SetCharCase(c.charCase);
    ASSERT_EQ(link.MaxLength(), 5);
    ASSERT_TRUE(link.Edit());
    shown.clear();
    link.TextEdited(c.typed);
    EXPECT_EQ(link.Text(), c.stored);
    ASSERT_FALSE(shown.empty()) << "the box was not told what it shows";
    EXPECT_EQ(shown.back(), c.stored);
    link.UpdateRecord();
    dataset.Post();
    EXPECT_EQ(Stored(0), c.stored);
  }
}

TEST_F(TextLinkCut, AFieldWithoutALengthIsNotCut) {
  TextControlLink link;
  Bind(link, "COUNT");
  EXPECT_EQ(link.MaxLength(), 0);
  EXPECT_EQ(link.Room(0), SIZE_MAX);
  ASSERT_TRUE(link.Edit());
  link.TextEdited("123456789");
  EXPECT_EQ(link.Text(), "123456789");
  link.UpdateRecord();
  dataset.Post();
  EXPECT_EQ(dataset.FieldByName("COUNT").AsInteger(), 123456789);
}

}  // namespace
}  // namespace controls

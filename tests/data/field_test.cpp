// Field texts in the French settings, and the framework's refusals of bad text.
#include <gtest/gtest.h>

#include "data/memory_data_set.h"
#include "data/messages.h"
#include "platform/regional.h"

using data::DataSetState;
using data::Field;
using testing_support::MemberDefs;
using testing_support::MemoryDataSet;

namespace {

// One member, already in edit state but unmodified, so tests can write to fields at once. The
// values follow the dataset's order: name, height, weight and birth date.
struct EditedMember : ::testing::Test {
  EditedMember() : ds(MemberDefs()) {
    ds.AddRow({std::string("DUPONT"), int64_t{170}, 62.8575, data::DateTime{platform::EncodeDate(2007, 3, 5)}});
    ds.Open();
    ds.Edit();
  }
  MemoryDataSet ds;
};

TEST_F(EditedMember, DisplayAndEditTextsFollowTheFrenchSettings) {
  EXPECT_EQ(ds.FieldByName("POIDS").DisplayText(), "62,8575");
  EXPECT_EQ(ds.FieldByName("POIDS").Text(), "62,8575");
  EXPECT_EQ(ds.FieldByName("NAISSANCE").DisplayText(), "05/03/2007");
  EXPECT_EQ(ds.FieldByName("TAILLE").DisplayText(), "170");
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "DUPONT");
  // Text is read with the same comma that display uses. Very large values switch to exponent form,
  // as the 1e20 below shows.
  ds.FieldByName("POIDS").SetText("0,5");
  EXPECT_DOUBLE_EQ(ds.FieldByName("POIDS").AsFloat(), 0.5);
  ds.FieldByName("POIDS").SetAsFloat(1e20);
  EXPECT_EQ(ds.FieldByName("POIDS").DisplayText(), "1E20");
}

TEST_F(EditedMember, RefusedTextsRaiseTheFrameworkMessagesAndStoreNothing) {
  struct Case {
    const char* field;
    const char* text;
    const char* message;
  };
  // The cases separate text that cannot be read from values that are wrong: "31/02/2007" has the
  // shape of a date but names no real day, "62.5" uses a point where a comma is expected, and
  // 40000 is an integer beyond the 16-bit limit of 32767.
  const Case cases[] = {
      {"NAISSANCE", "31/02/2007", "'31/02/2007' n'est pas une date correcte"},
      {"NAISSANCE", "demain", "'demain' n'est pas une date correcte"},
      {"POIDS", "62.5", "'62.5' n'est pas une valeur flottante correcte pour le champ 'POIDS'"},
      {"POIDS", "abc", "'abc' n'est pas une valeur flottante correcte pour le champ 'POIDS'"},
      {"TAILLE", "1,70", "'1,70' n'est pas une valeur enti\xE8re correcte pour le champ 'TAILLE'"},
      {"TAILLE", "40000",
       "40000 n'est pas une valeur correcte pour le champ 'TAILLE'. Les valeurs autoris\xE9"
       "es vont de -32768 \xE0 32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
    Field& field = ds.FieldByName(c.field);
    // Taken before the attempt, because a refusal must leave the old text in place as well as
    // raise the message.
    std::string before = field.Text();
    try {
      field.SetText(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const data::DatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(field.Text(), before);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
  }
  // Checked once after the loop: a single refusal that marked the record as changed would show
  // here, and leaving the record would then post it.
  EXPECT_FALSE(ds.Modified());
}

TEST_F(EditedMember, EmptyTextStoresNullAndLongTextIsCutToTheFieldWidth) {
  // Empty text means no value for number and date fields, so it is accepted as null and not
  // refused as a badly formed number or date.
  ds.FieldByName("TAILLE").SetText("");
  ds.FieldByName("NAISSANCE").SetText("");
  EXPECT_TRUE(ds.FieldByName("TAILLE").IsNull());
  EXPECT_TRUE(ds.FieldByName("NAISSANCE").IsNull());
  EXPECT_EQ(ds.FieldByName("NAISSANCE").DisplayText(), "");
  // 26 letters go into a field of width 20: the first 20 are kept, without an error, and the cut
  // text is what gets posted.
  ds.FieldByName("NOM").SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "ABCDEFGHIJKLMNOPQRST");
  ds.Post();
  EXPECT_EQ(std::get<std::string>(ds.rows[0].values[0]), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_TRUE(data::IsNull(ds.rows[0].values[1]));
}

TEST(Field, ValidCharactersOfNumericFields) {
  MemoryDataSet ds(MemberDefs());
  // Opened without rows: the fields exist as soon as the dataset is open, and the character test
  // needs no record.
  ds.Open();
  const Field& taille = ds.FieldByName("TAILLE");
  const Field& poids = ds.FieldByName("POIDS");
  EXPECT_TRUE(taille.IsValidChar('7'));
  EXPECT_FALSE(taille.IsValidChar('a'));
  // The comma is accepted by the weight and refused by the height, because an integer has no
  // decimal part. The point is refused even by the weight, as the separator comes from the
  // regional settings.
  EXPECT_FALSE(taille.IsValidChar(','));
  EXPECT_TRUE(poids.IsValidChar(','));
  EXPECT_FALSE(poids.IsValidChar('.'));
  EXPECT_TRUE(ds.FieldByName("NOM").IsValidChar('a'));
}

TEST(Field, WritesOutsideEditStateAndUnknownNamesAreRefused) {
  MemoryDataSet ds(MemberDefs());
  ds.AddRow({std::string("A")});
  ds.Open();
  try {
    // The dataset is in Browse, so a direct write raises. Unlike typing in a bound box, setting a
    // field does not start an edit.
    ds.FieldByName("NOM").SetAsString("B");
    ADD_FAILURE();
  } catch (const data::DatabaseError& e) {
    EXPECT_STREQ(e.what(),
                 "L'ensemble de donn\xE9"
                 "es n'est pas en mode \xE9"
                 "dition ou insertion");
  }
  try {
    ds.FieldByName("ABSENT");
    ADD_FAILURE();
  } catch (const data::DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Champ 'ABSENT' non trouv\xE9");
  }
  EXPECT_EQ(ds.FieldByName("nom").FieldName(), "NOM");  // names ignore case
}

TEST(Field, PersistentFieldsBindByNameAndRefuseAnotherType) {
  MemoryDataSet ds(MemberDefs());
  ds.AddRow({std::string("A"), int64_t{1}});
  ds.AddField("TAILLE", data::FieldType::Smallint);
  ds.AddField("NOM", data::FieldType::String, 20);
  ds.Open();
  // Declaring fields replaces the full default list, so two remain. They are indexed in the order
  // they were added: index 0 is the height although it is the second stored value.
  EXPECT_EQ(ds.FieldCount(), 2);
  EXPECT_EQ(ds.FieldAt(0).AsInteger(), 1);
  EXPECT_EQ(ds.FieldAt(1).AsString(), "A");
  try {
    ds.AddField("POIDS", data::FieldType::Float);
    ADD_FAILURE();
  } catch (const data::DatabaseError& e) {
    EXPECT_STREQ(e.what(),
                 "Impossible d'effectuer cette op\xE9ration sur un ensemble de donn\xE9"
                 "es ouvert");
  }
  ds.Close();

  MemoryDataSet wrong(MemberDefs());
  wrong.AddField("POIDS", data::FieldType::String, 10);
  // The weight is stored as a floating-point number but declared as a string. The mismatch comes
  // out at Open, not at AddField, and the failed Open leaves the dataset closed.
  EXPECT_THROW(wrong.Open(), data::DatabaseError);
  EXPECT_FALSE(wrong.Active());
}

}  // namespace

// Expressions over a real table file: field variables in both string modes, simple field
// mode, result kinds and lengths, key types, and the engine's messages.
#include "dbf/expr/dbf_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_test_support.h"
#include "platform/codepage.h"
#include "platform/regional.h"
#include "support/temp_dir.h"

namespace dbf {
namespace {

using VK = ValueKind;

// A level-4 table shaped like the member table (plus one field of each other kind), created
// on disk; its text is stored in code page 850, as a new table on a French system is.
class MemberTable {
 public:
  MemberTable() {
    DbfFieldDefs defs;
    defs.Add("NOM", 'C', 100);
    defs.Add("PRENOM", 'C', 100);
    defs.Add("CATEGORIE", 'C', 245);
    defs.Add("NATION", 'C', 20);
    defs.Add("SEXE", 'C', 10);
    defs.Add("VILLE", 'C', 50);
    defs.Add("NAISSANCE", 'D', 8);
    defs.Add("POIDS", 'N', 6, 2);
    defs.Add("AGE", 'N', 3, 0);
    defs.Add("LICENCE", 'N', 8, 0);
    defs.Add("COMPTEUR", 'N', 12, 0);
    defs.Add("ACTIF", 'L', 1);
    defs.Add("NOTES", 'M', 10);
    defs.Add("NUMERO", 'I', 4);
    defs.Add("MODIFIE", '@', 8);
    defs.Add("TAUX", 'O', 8);
    file_ = dbf_test::CreateTable(dir_ / "Tatamix.dbf", defs, dvBase4);
    file_->SetUseFloatFields(false);  // so that N fields without decimals read as integers
  }

  const DbfFile& File() const { return *file_; }

  // The image is initialised by the table, so fields a test does not set hold their blank form.
  std::vector<uint8_t> Blank() const {
    std::vector<uint8_t> r(static_cast<size_t>(file_->RecordSize()));
    file_->InitRecord(r.data());
    return r;
  }
  // Stores ANSI text converted to the table's code page, blank padded.
  void SetText(std::vector<uint8_t>& r, const char* field, const std::string& ansi) const {
    // The field must exist: the pointer is used without a check.
    const DbfFieldDef* def = file_->FieldByName(field);
    std::string stored = platform::ConvertCodePage(platform::kAnsiCodePage, file_->UseCodePage(), ansi);
    std::memset(r.data() + def->Offset(), ' ', static_cast<size_t>(def->Size()));
    // The blanks written first cover the whole field, so no rest of a longer earlier text remains.
    // Text wider than the field is cut at its width and cannot spill into the next field.
    std::memcpy(r.data() + def->Offset(), stored.data(), std::min(stored.size(), static_cast<size_t>(def->Size())));
  }
  // Goes through the engine's typed conversion, unlike SetText, which places the stored bytes
  // itself. The type passed must suit the alternative held by the value.
  void SetValue(std::vector<uint8_t>& r, const char* field, FieldType type, const FieldValue& value) const {
    file_->SetFieldValue(file_->FieldIndex(field), type, r.data(), &value);
  }
  std::vector<uint8_t> Member(const std::string& nom, const std::string& prenom, const std::string& categorie) const {
    auto r = Blank();
    SetText(r, "NOM", nom);
    SetText(r, "PRENOM", prenom);
    SetText(r, "CATEGORIE", categorie);
    return r;
  }

 private:
  // Declared before file_, so the table is destroyed first and its directory after it.
  testing_support::TempDir dir_;
  std::unique_ptr<DbfFile> file_;
};

// As the dataset sets a filter: raw strings off, case by the filter options.
std::unique_ptr<DbfParser> FilterParser(const MemberTable& t, const std::string& text, bool caseInsensitive) {
  auto p = std::make_unique<DbfParser>(&t.File());
  // Both switches are set ahead of Prepare because changing one afterwards would discard the
  // expression.
  p->SetRawStrings(false);
  p->SetIgnoreCase(caseInsensitive);
  p->Prepare(text);
  return p;
}

// Success gives "(prepared)", which is none of the expected messages, so an expression that is
// wrongly accepted fails the caller's comparison.
std::string PrepareError(DbfParser& p, const std::string& text) {
  try {
    p.Prepare(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(prepared)";
}

TEST(DbfParserFilter, CategoryFilterMatchesTheTrimmedWholeText) {
  MemberTable t;
  // Blanks after the text are trimmed before comparing, but a leading blank counts, and a shorter
  // or longer text never matches on a common start.
  const struct {
    const char* categorie;
    bool sensitive;    // accepted with case
    bool insensitive;  // accepted ignoring case
  } cases[] = {
      {"Pupilles", true, true},   {"pupilles", false, true},  {"PUPILLES", false, true},
      {"Pupille", false, false},  {"Pupilles A", false, false}, {" Pupilles", false, false},
      {"Benjamins", false, false}, {"", false, false},
  };
  // The two parsers differ only in case handling and are prepared once for all records.
  auto sensitive = FilterParser(t, "CATEGORIE ='Pupilles'", false);
  auto insensitive = FilterParser(t, "CATEGORIE ='Pupilles'", true);
  for (const auto& c : cases) {
    auto r = t.Member("Dupont", "Jean", c.categorie);
    EXPECT_EQ(sensitive->Accepts(r.data()), c.sensitive) << c.categorie;
    EXPECT_EQ(insensitive->Accepts(r.data()), c.insensitive) << c.categorie;
  }
}

TEST(DbfParserFilter, RawModeComparesTheWholeFieldWidth) {
  MemberTable t;
  DbfParser raw(&t.File());  // the defaults, as an index or a filter set at open has them
  raw.Prepare("CATEGORIE ='Pupilles'");
  auto r = t.Member("Dupont", "Jean", "Pupilles");
  // In raw mode the field gives all 245 bytes, so the 8-character literal is not equal to it.
  EXPECT_FALSE(raw.Accepts(r.data()));
  // Adding 245 - 8 = 237 blanks brings the literal to the full field width.
  raw.Prepare("CATEGORIE ='Pupilles" + std::string(245 - 8, ' ') + "'");
  EXPECT_TRUE(raw.Accepts(r.data()));
}

TEST(DbfParserFilter, AccentedTextsAreComparedInTheAnsiCodePage) {
  MemberTable t;
  ASSERT_EQ(t.File().UseCodePage(), 850);
  auto r = t.Blank();
  t.SetText(r, "SEXE", "F\xE9minin");        // stored as F 0x82 minin
  // The literal is split because a hex escape takes every hex digit that follows; without the
  // break the "a" would be read as part of the escape.
  t.SetText(r, "NATION", "Fran\xE7" "aise");  // stored as "Française" and blanks
  t.SetText(r, "NOM", "Dupont");
  t.SetText(r, "PRENOM", "Ad\xE8le");
  // The literals are ANSI bytes while the record holds code page 850, so a match needs the field
  // converted first. Trailing blanks are trimmed from the field but not from the literal, which is
  // why the "aise  " case fails.
  const struct {
    const char* filter;
    bool accepted;
  } cases[] = {
      {"SEXE='F\xE9minin'", true},
      {"SEXE='Feminin'", false},
      {"SEXE='f\xC9MININ'", false},
      {"NATION ='Fran\xE7" "aise'", true},
      {"NATION ='Fran\xE7" "aise  '", false},
      {"NOM ='Dupont' AND PRENOM ='Ad\xE8le'", true},
      {"NOM ='Dupont' AND PRENOM ='Adele'", false},
      {"NOM ='Durand' OR PRENOM ='Ad\xE8le'", true},
      {"NOT NOM ='Dupont'", false},
      {"NOM + PRENOM ='DupontAd\xE8le'", true},  // trimmed texts join
  };
  for (const auto& c : cases) {
    auto p = FilterParser(t, c.filter, false);
    EXPECT_EQ(p->Accepts(r.data()), c.accepted) << c.filter;
  }
  // Ignoring case must also pair the accented capital with its small letter, not just A to Z.
  auto p = FilterParser(t, "SEXE='f\xC9MININ'", true);
  EXPECT_TRUE(p->Accepts(r.data()));
  DbfParser raw(&t.File());
  raw.Prepare("SEXE='F\xE9minin  '");  // raw bytes stay in code page 850
  EXPECT_FALSE(raw.Accepts(r.data()));
}

TEST(DbfParserFilter, ABlankTextFieldReadsAsOneBlank) {
  MemberTable t;
  auto r = t.Blank();
  // Trimming stops at one blank instead of giving an empty text, so a filter for '' does not find
  // blank fields.
  EXPECT_FALSE(FilterParser(t, "NOM = ''", true)->Accepts(r.data()));
  EXPECT_TRUE(FilterParser(t, "NOM = ' '", true)->Accepts(r.data()));
  auto p = FilterParser(t, "NOM", true);
  EXPECT_STREQ(p->EvaluateRecord(r.data()), " ");
}

TEST(DbfParserFilter, NumbersDatesAndLogicalFieldsReadAsTheirKinds) {
  MemberTable t;
  auto r = t.Blank();
  t.SetValue(r, "POIDS", ftFloat, 72.5);
  t.SetValue(r, "AGE", ftSmallint, int32_t{12});
  t.SetValue(r, "LICENCE", ftInteger, int32_t{1234567});
  t.SetValue(r, "COMPTEUR", ftLargeint, int64_t{123456789012});
  t.SetValue(r, "NUMERO", ftInteger, int32_t{-42});
  t.SetValue(r, "TAUX", ftFloat, -0.5);
  t.SetValue(r, "NAISSANCE", ftDate, DateTimeToDays(platform::EncodeDate(2012, 7, 14)));
  // Half a day is added so that the value has a time part, which DTOS must leave out.
  t.SetValue(r, "MODIFIE", ftDateTime, DateTimeToMSecs(platform::EncodeDate(2024, 1, 31) + 0.5));
  t.SetValue(r, "ACTIF", ftBoolean, true);
  auto blank = t.Blank();
  // Each filter runs on a filled and on a blank record. Mixed widths are covered too: AGE +
  // LICENCE is 12 + 1234567 = 1234579, and COMPTEUR, beyond 32 bits, is compared with the smaller
  // LICENCE.
  const struct {
    const char* filter;
    bool onRecord;
    bool onBlank;
  } cases[] = {
      {"POIDS > 72.4 AND POIDS < 72.6", true, false},
      {"POIDS + 0.5 = 73", true, false},
      {"POIDS = 0", false, true},  // blank numbers read as 0
      {"AGE = 12", true, false},
      {"AGE + LICENCE = 1234579", true, false},
      {"COMPTEUR > LICENCE", true, false},
      {"NUMERO + 42 = 0", true, false},
      {"NUMERO = 0", false, true},
      {"TAUX < 0", true, false},
      {"DTOS(NAISSANCE) = '20120714'", true, false},
      {"DTOS(NAISSANCE) = '18991230'", false, true},  // a blank date is the zero date
      {"DTOS(MODIFIE) = '20240131'", true, false},
      {"ACTIF = 'T'", true, false},  // a logical field is a one-character text
      {"ACTIF = ' '", false, true},
  };
  for (const auto& c : cases) {
    // The same prepared expression is used for both records, so the second result must not depend
    // on the first.
    auto p = FilterParser(t, c.filter, true);
    EXPECT_EQ(p->Accepts(r.data()), c.onRecord) << c.filter;
    EXPECT_EQ(p->Accepts(blank.data()), c.onBlank) << c.filter;
  }
  // Literals are 32-bit: a larger number does not convert.
  DbfParser p(&t.File());
  EXPECT_EQ(PrepareError(p, "COMPTEUR = 123456789012"), "'123456789012' is not a valid integer value");
}

TEST(DbfParserPrepare, ResultKindsLengthsAndKeyTypes) {
  MemberTable t;
  // Lengths of joined texts add up, as in SEXE + VILLE with 10 + 50 = 60. Brackets around a lone
  // field keep its length but end simple field mode. A date is refused as a key, while its DTOS
  // text is accepted with 8 characters.
  const struct {
    const char* expression;
    VK kind;
    int32_t length;
    bool simple;
    char keyType;  // 0: refused as a key
    int32_t mdxKeyLength;
  } cases[] = {
      {"NOM", VK::vkString, 100, true, 'C', 100},
      {"nom", VK::vkString, 100, true, 'C', 100},
      {"SEXE", VK::vkString, 10, true, 'C', 10},
      {"ACTIF", VK::vkString, 1, true, 'C', 1},
      {"POIDS", VK::vkFloat, 8, true, 'N', 12},
      {"AGE", VK::vkInteger, 4, true, 'N', 12},
      {"COMPTEUR", VK::vkLargeInt, 8, true, 'N', 12},
      {"NAISSANCE", VK::vkDateTime, 8, true, 0, 0},
      {"DTOS(NAISSANCE)", VK::vkString, 8, false, 'C', 8},
      {"UPPER(NOM)", VK::vkString, 100, false, 'C', 100},
      {"SEXE + VILLE", VK::vkString, 60, false, 'C', 60},
      {"STR(AGE, 3)", VK::vkString, 3, false, 'C', 3},
      {"STR(POIDS, 7, 2)", VK::vkString, 7, false, 'C', 7},
      {"AGE + 1", VK::vkInteger, 4, false, 'N', 12},
      {"POIDS + AGE", VK::vkFloat, 8, false, 'N', 12},
      {"NOM = 'x'", VK::vkBoolean, 1, false, 0, 0},
      {"(NOM)", VK::vkString, 100, false, 'C', 100},
  };
  for (const auto& c : cases) {
    DbfParser p(&t.File());
    p.Prepare(c.expression);
    EXPECT_EQ(p.ResultKind(), c.kind) << c.expression;
    EXPECT_EQ(p.ResultLength(), c.length) << c.expression;
    EXPECT_EQ(p.SimpleFieldMode(), c.simple) << c.expression;
    EXPECT_EQ(p.ExpressionText(), c.expression);
    if (c.keyType) {
      EXPECT_EQ(p.KeyType(), c.keyType) << c.expression;
      // Numeric keys have two lengths, 12 with true and 8 with false; the argument makes the
      // choice.
      EXPECT_EQ(p.KeyLength(true), c.mdxKeyLength) << c.expression;
      if (c.keyType == 'N') {
        EXPECT_EQ(p.KeyLength(false), 8) << c.expression;
      }
    } else {
      try {
        // Preparing such an expression succeeds; the refusal comes only when it is asked for a key
        // type.
        p.KeyType();
        ADD_FAILURE() << c.expression;
      } catch (const DbfError& e) {
        EXPECT_STREQ(e.what(), "Invalid index type: can only be string or float.");
      }
    }
  }
}

TEST(DbfParserPrepare, FailuresCarryTheEngineMessages) {
  MemberTable t;
  // The limit is 100 characters, so 245 and 100 + 100 = 200 are refused. In the ADOUR case the
  // apostrophe ends the text early, and the word after it is then looked up as a field. Operators
  // the parser does not know are reported as unknown fields too.
  const struct {
    const char* expression;
    const char* message;
  } cases[] = {
      {"CATEGORIE", "Index result for \"CATEGORIE\" too long, >100 characters (245)."},
      {"NOM + PRENOM", "Index result for \"NOM + PRENOM\" too long, >100 characters (200)."},
      {"NOTES", "Field \"NOTES\" is an invalid field type to base index on."},
      {"notes = 'x'", "Field \"notes\" is an invalid field type to base index on."},
      {"NMO = 'Dupont'", "Index based on unknown field \"NMO\"."},
      {"VILLE ='AIRE SUR L'ADOUR'", "Index based on unknown field \"ADOUR\"."},
      {"NOM <> 'x'", "Index based on unknown field \"<>\"."},
      {"AGE - 1", "Index based on unknown field \"-\"."},
      {"AGE * 2", "Index based on unknown field \"*\"."},
      {"NOM = TRUE", "Index based on unknown field \"TRUE\"."},
      {"NOM = 'a' AND", "Function or operand has too few arguments"},
      {"(NOM = 'a'", "Unequal brackets"},
      {"NOM PRENOM", "Missing operator between 'nom' and 'prenom'"},
      {"AGE = 'x'", "Argument type mismatch"},
      {"NAISSANCE = NAISSANCE", "Argument type mismatch"},
  };
  for (const auto& c : cases) {
    DbfParser p(&t.File());
    // Something valid is prepared first, so the checks after the failure prove that it was cleared
    // and not just never set.
    p.Prepare("SEXE");
    EXPECT_EQ(PrepareError(p, c.expression), c.message);
    // Nothing stays prepared after a failure.
    EXPECT_EQ(p.ExpressionText(), "") << c.expression;
    EXPECT_EQ(p.ResultKind(), VK::vkUnknown) << c.expression;
    EXPECT_FALSE(p.SimpleFieldMode()) << c.expression;
    EXPECT_FALSE(p.Compiled()) << c.expression;
  }
  // The unknown-field and type errors are engine errors.
  DbfParser p(&t.File());
  EXPECT_THROW(p.Prepare("NMO"), DbfError);
  EXPECT_THROW(p.Prepare("CATEGORIE"), DbfError);
  // A fault in the syntax itself has another exception type, so callers must be ready for both.
  EXPECT_THROW(p.Prepare("(NOM"), ParserException);
}

TEST(DbfParserPrepare, SimpleFieldModeReturnsTheFieldItself) {
  MemberTable t;
  auto r = t.Member("Dupont", "Jean", "Minimes");
  DbfParser raw(&t.File());
  raw.Prepare("PRENOM");
  EXPECT_FALSE(raw.Compiled());  // nothing compiled
  const char* key = raw.EvaluateRecord(r.data());
  // The result points into the caller's record, so it is valid only while that buffer is, and
  // changes along with it.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(key), r.data() + t.File().FieldByName("PRENOM")->Offset());
  // The length must be given because the field has no terminating zero; the padding of 100 - 4 =
  // 96 blanks is part of the key.
  EXPECT_EQ(std::string(key, 100), "Jean" + std::string(96, ' '));
  // As a filter it accepts every record: a text field's first byte is never zero.
  EXPECT_TRUE(raw.Accepts(t.Blank().data()));

  auto ansi = FilterParser(t, "PRENOM", true);
  // With raw strings off the same field is trimmed and terminated, so it can be read as an
  // ordinary C string.
  EXPECT_STREQ(ansi->EvaluateRecord(r.data()), "Jean");
}

TEST(DbfParserPrepare, ExpressionKeysArePaddedWithBlanks) {
  MemberTable t;
  DbfParser p(&t.File());
  // A blank AGE reads as 0, so the length asked for is 0 + 3.
  p.Prepare("SUBSTR(NOM, 1, AGE + 3)");  // three characters on the blank record
  ASSERT_EQ(p.ResultLength(), 3);
  auto r = t.Member("Dupont", "Jean", "Minimes");
  // Exactly as long as the key: StringKey fills ResultLength bytes and must not add a terminating
  // zero.
  char key[3];
  p.StringKey(r.data(), key);
  EXPECT_EQ(std::string(key, 3), "Dup");
  // Now SUBSTR takes -2 + 3 = 1 character. The key length stays as fixed by Prepare, so "D" is
  // filled up with two blanks.
  t.SetValue(r, "AGE", ftSmallint, int32_t{-2});
  p.StringKey(r.data(), key);
  EXPECT_EQ(std::string(key, 3), "D  ");
}

TEST(DbfParserSwitches, ChangingASwitchRebuildsTheWordsAndDropsTheExpression) {
  MemberTable t;
  auto r = t.Member("Dupont", "Jean", "pupilles");
  DbfParser p(&t.File());
  EXPECT_TRUE(p.IgnoreCase());
  EXPECT_TRUE(p.RawStrings());
  p.SetRawStrings(false);
  p.Prepare("CATEGORIE = 'Pupilles'");
  // Matches although the record has a small "p", because a new parser ignores case.
  EXPECT_TRUE(p.Accepts(r.data()));
  // The comparison is chosen when the expression is prepared, so keeping the old one would leave
  // it working by the former rule. It must be prepared again.
  p.SetIgnoreCase(false);
  EXPECT_EQ(p.ExpressionText(), "");
  EXPECT_EQ(p.ResultKind(), VK::vkUnknown);
  EXPECT_TRUE(p.FieldVars().empty());
  p.Prepare("CATEGORIE = 'Pupilles'");
  EXPECT_FALSE(p.Accepts(r.data()));
  // Setting a switch to its current value keeps the expression.
  p.SetIgnoreCase(false);
  EXPECT_EQ(p.ExpressionText(), "CATEGORIE = 'Pupilles'");
}

TEST(DbfParserPrepare, EachPrepareStartsAfresh) {
  MemberTable t;
  DbfParser p(&t.File());
  p.Prepare("NOM = 'a' OR PRENOM = 'b' OR nom = 'c'");
  // NOM and nom are the same field, so three mentions give two variables.
  EXPECT_EQ(p.FieldVars().size(), 2u);  // one variable per field, however often named
  p.Prepare("SEXE = 'M'");
  ASSERT_EQ(p.FieldVars().size(), 1u);
  EXPECT_EQ(p.FieldVars()[0].first, "SEXE");
  // The words of the earlier expression must be gone as well, or its variables would pile up with
  // each Prepare.
  EXPECT_EQ(p.Words().Find("nom"), nullptr);
  auto r = t.Blank();
  t.SetText(r, "SEXE", "M");
  EXPECT_FALSE(p.Accepts(r.data()));  // raw: "M" and nine blanks
  // Empty text is no error, but then no record is accepted.
  p.Prepare("");
  EXPECT_FALSE(p.Accepts(r.data()));
}

TEST(DbfParserPrepare, WithoutATableOnlyConstantsAreKnown) {
  DbfParser p(nullptr);
  // STR fills a number with zeros on the left up to the given width, so 5 becomes '005'.
  p.Prepare("STR(5, 3) = '005'");
  EXPECT_EQ(p.ResultKind(), VK::vkBoolean);
  // One byte is enough because an expression of constants reads nothing from the record.
  uint8_t record[1] = {' '};
  EXPECT_TRUE(p.Accepts(record));
  p.Prepare("'a' + 'b'");
  EXPECT_EQ(p.ResultLength(), 2);
  EXPECT_EQ(PrepareError(p, "NOM"), "Index based on unknown field \"NOM\".");
  MemberTable t;
  // The table can be supplied later to the same parser; the field refused just before is then
  // found.
  p.SetDbfFile(&t.File());
  p.Prepare("NOM");
  EXPECT_EQ(p.ResultLength(), 100);
}

}  // namespace
}  // namespace dbf

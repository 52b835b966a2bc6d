// Malformed expressions of every shape must fail with a parser or engine error and never
// crash, hang or read outside a buffer (run under the sanitizers), and whatever does
// prepare must evaluate on any record image, garbage included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbf/dbf_test_support.h"
#include "dbf/expr/dbf_parser.h"
#include "support/temp_dir.h"

namespace dbf {
namespace {

// A table with a field of each kind the expressions below name. It has no records: the parser
// takes the field layout from it, and the tests supply the record images. dir_ comes before file_,
// so the table is destroyed before its directory.
class FuzzTable {
 public:
  FuzzTable() {
    DbfFieldDefs defs;
    defs.Add("NOM", 'C', 20);
    defs.Add("VILLE", 'C', 30);
    defs.Add("AGE", 'N', 3, 0);
    defs.Add("POIDS", 'N', 6, 2);
    defs.Add("NAISSANCE", 'D', 8);
    defs.Add("ACTIF", 'L', 1);
    defs.Add("NOTES", 'M', 10);
    defs.Add("NUMERO", 'I', 4);
    defs.Add("MODIFIE", '@', 8);
    file_ = dbf_test::CreateTable(dir_ / "fuzz.dbf", defs, dvBase4, pmReadOnly);
  }
  const DbfFile& File() const { return *file_; }

 private:
  testing_support::TempDir dir_;
  std::unique_ptr<DbfFile> file_;
};

// Mixes names and operators the parser knows with ones it refuses, lone quotes, and numbers at or
// past the limits, such as 99999999999, which does not fit in 32 bits.
const char* const kPieces[] = {
    "NOM",  "VILLE", "AGE",    "POIDS",  "NAISSANCE", "ACTIF", "NOTES", "NUMERO", "MODIFIE", "nom",  "(",
    ")",    ",",     "'",      "\"",     "+",         "-",     "*",     "/",      "=",       "<",    ">",
    "<=",   ">=",    "<>",     "==",     "!=",        "&&",    "||",    "NOT",    "AND",     "OR",   "STR",
    "DTOS", "SUBSTR", "UPPER", "LOWER",  "UPPERCASE", "$",     "$1F",   "$FFFFFFFF", "1",    "0",    "1.5",
    "2e3",  "2.0e3", ".",      "1.",     "'abc'",     "'Pupilles'", "\"x\"", " ",   "\t",      "\r\n", "_",
    "e",    "99999999999", "1.0e999", "''",
};

std::string RandomPiece(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 99);
  // About 12 in 100 pieces are a single arbitrary byte, zero and values above 0x7F included.
  if (pick(rng) < 12) return std::string(1, static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng)));
  return kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(rng)];
}

std::string TokenSoup(std::mt19937& rng, int pieces) {
  std::string out;
  for (int i = 0; i < pieces; ++i) {
    out += RandomPiece(rng);
    // Roughly half of the pieces get no blank after them, so neighbours run together: "NOM" and
    // "1" may become the one word "NOM1".
    if (rng() % 2) out += ' ';
  }
  return out;
}

// Starting points for Mutate, so that many texts get past the first token before something goes
// wrong. The first one names a field FuzzTable does not have and so fails even when left
// unchanged.
const char* const kValid[] = {
    "CATEGORIE ='Pupilles'",
    "NOM ='Dupont' AND VILLE ='Pau'",
    "STR(AGE, 3) + NOM",
    "SUBSTR(NOM, 2, 3) = UPPER(VILLE)",
    "DTOS(NAISSANCE) >= '20000101' OR NOT POIDS < 50.5",
    "(AGE + NUMERO) = $1F",
    "STR(POIDS, 8, 2) + DTOS(MODIFIE)",
    "LOWER(NOM + VILLE + ACTIF)",
};

std::string Mutate(std::mt19937& rng, std::string text) {
  // One to five edits, each applied to the result of the one before.
  int edits = 1 + static_cast<int>(rng() % 5);
  for (int e = 0; e < edits; ++e) {
    // The position may equal the length, which insert accepts as the end. The empty text is
    // handled apart, though its position is 0 either way.
    size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (rng() % 4) {
      case 0:
        // erase stops at the end of the text, so only the start needs the check.
        if (at < text.size()) text.erase(at, 1 + rng() % 3);
        break;
      case 1: text.insert(at, 1, static_cast<char>(rng() % 256)); break;
      case 2: text.insert(at, RandomPiece(rng)); break;
      case 3:
        // Copies a stretch of the text to another place. The check for empty text also prevents a
        // remainder by zero, and substr shortens a count that runs past the end.
        if (!text.empty()) text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 8));
        break;
    }
  }
  return text;
}

// Prepares `text` and evaluates it on each record; fails the test on anything but a
// parser or engine error. Returns whether it prepared.
bool Exercise(DbfParser& parser, const std::string& text, const std::vector<std::vector<uint8_t>>& records) {
  // Only Prepare may fail, and only with one of the three known error types carrying a message.
  // Evaluation lies outside the try, so an exception there fails the test.
  try {
    parser.Prepare(text);
  } catch (const ParserException& e) {
    EXPECT_NE(std::strlen(e.what()), 0u) << text;
    return false;
  } catch (const ConvertError& e) {
    EXPECT_NE(std::strlen(e.what()), 0u) << text;
    return false;
  } catch (const DbfError& e) {
    EXPECT_NE(std::strlen(e.what()), 0u) << text;
    return false;
  } catch (const std::exception& e) {
    // Other exceptions are turned into a recorded failure with the text that caused it, and the
    // run goes on with the next text.
    ADD_FAILURE() << "unexpected error '" << e.what() << "' for: " << text;
    return false;
  }
  EXPECT_LE(parser.ResultLength(), DbfParser::kMaxResultLength) << text;
  for (const auto& record : records) {
    const char* result = parser.EvaluateRecord(record.data());
    // Touch every byte the result is said to have.
    size_t length = 0;
    switch (parser.ResultKind()) {
      case ValueKind::vkString:
        // A simple field may be returned as a pointer into the record, with no terminating zero,
        // so its length must come from the parser. Compiled expressions give a terminated text.
        length = parser.SimpleFieldMode() ? static_cast<size_t>(parser.ResultLength()) : std::strlen(result);
        break;
      case ValueKind::vkBoolean: length = 1; break;
      case ValueKind::vkInteger: length = 4; break;
      default: length = 8; break;
    }
    // volatile keeps the compiler from dropping the loop; the reads are what lets a sanitizer
    // notice a result that is shorter than announced.
    volatile unsigned sum = 0;
    for (size_t i = 0; i < length; ++i) sum = sum + static_cast<unsigned char>(result[i]);
  }
  return true;
}

TEST(DbfParserFuzz, MalformedExpressionsFailCleanly) {
  FuzzTable table;
  const DbfFile& file = table.File();
  // The fixed seed makes a run repeatable, so a text that fails will come up again.
  std::mt19937 rng(20261220);

  std::vector<std::vector<uint8_t>> records;
  // Five images in all: an initialised record, three of random bytes and one of zeros. The random
  // ones put impossible text into number and date fields.
  records.emplace_back(static_cast<size_t>(file.RecordSize()));
  file.InitRecord(records.back().data());
  for (int n = 0; n < 3; ++n) {
    records.emplace_back(static_cast<size_t>(file.RecordSize()));
    for (auto& b : records.back()) b = static_cast<uint8_t>(rng());
  }
  records.emplace_back(static_cast<size_t>(file.RecordSize()), uint8_t{0});

  // One parser serves all texts, so anything a failed Prepare leaves behind would meet the next
  // one.
  DbfParser parser(&file);
  int prepared = 0;
  for (int n = 0; n < 6000; ++n) {
    // Two different primes make the switches drift against each other, so all four combinations
    // occur. Both are toggled before the texts of the round, since changing a switch drops the
    // prepared expression.
    if (n % 97 == 0) parser.SetRawStrings(!parser.RawStrings());
    if (n % 89 == 0) parser.SetIgnoreCase(!parser.IgnoreCase());
    // Each round tries three kinds of text: random tokens, a damaged valid expression and plain
    // random bytes, which makes 18000 texts in all.
    prepared += Exercise(parser, TokenSoup(rng, 1 + static_cast<int>(rng() % 12)), records);
    prepared += Exercise(parser, Mutate(rng, kValid[rng() % std::size(kValid)]), records);
    std::string bytes(1 + rng() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    prepared += Exercise(parser, bytes, records);
  }
  // Enough texts get through for evaluation to be exercised too.
  EXPECT_GT(prepared, 300);
}

TEST(DbfParserFuzz, VeryLongTextsFailOrPassQuickly) {
  FuzzTable table;
  std::vector<std::vector<uint8_t>> records(1, std::vector<uint8_t>(static_cast<size_t>(table.File().RecordSize())));
  table.File().InitRecord(records[0].data());
  DbfParser parser(&table.File());
  const size_t n = 100000;
  // Adds whole pieces until the length is reached, so the result may run slightly over n.
  auto repeat = [&](const std::string& piece) {
    std::string out;
    while (out.size() < n) out += piece;
    return out;
  };
  // Aimed at whatever grows with the text: nesting 50000 brackets deep, long operator chains,
  // unfinished calls, and single words, numbers or strings of 100000 characters.
  const std::string texts[] = {
      std::string(n, '('),
      std::string(n, ')'),
      std::string(n / 2, '(') + "NOM" + std::string(n / 2, ')'),
      std::string(n / 2, '(') + "NOM" + std::string(n / 2 - 1, ')'),
      repeat("NOM + "),
      repeat("NOM + ") + "NOM",
      repeat("AGE = ("),
      repeat("UPPER("),
      repeat("UPPER(") + "NOM" + std::string(n / 6, ')'),
      repeat("NOT "),
      repeat("NOT ") + "NOM = 'x'",
      repeat("+ "),
      repeat("'a' "),
      "'" + std::string(n, 'x'),
      "'" + std::string(n, 'x') + "'",
      "NOM = '" + std::string(n, 'x') + "'",
      "UPPER('" + std::string(n, 'x') + "')",
      repeat("SUBSTR(NOM, 1, "),
      repeat("1,"),
      repeat("\x01\x7f\xff"),
      std::string(n, 'A'),
      std::string(n, '9'),
      "$" + std::string(n, 'F'),
      "1." + std::string(n, '5'),
      repeat("NOM = 'a' OR "),
      repeat("NOM = 'a' OR ") + "NOM = 'b'",
      repeat("(NOM = 'a') AND "),
  };
  // The return value is dropped because being refused and being prepared are both accepted;
  // Exercise itself reports anything else.
  for (const auto& text : texts) Exercise(parser, text, records);
}

}  // namespace
}  // namespace dbf

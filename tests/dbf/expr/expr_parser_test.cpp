// The general expression machinery over the DBF word set, with plain variables standing
// in for table fields.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <variant>

#include "dbf/expr/expr_functions.h"
#include "dbf/expr/expr_parser.h"
#include "platform/numbers.h"
#include "platform/regional.h"

namespace dbf {
namespace {

using VK = ValueKind;

// Knows the variables s, t (texts), i, j, k (integers), l (64-bit), f (float), d (date) and
// leaves every other name unknown.
class TestParser : public CustomExpressionParser {
 public:
  // The member initialisers, ignoreCase_ among them, have run before this body starts, so
  // RegisterWords() sees the chosen case rule. Called from here, the virtual call reaches this
  // class's own override. The variables are added by address, so a parser must stay where it was
  // built: a copy would read the fields of the first object.
  explicit TestParser(bool ignoreCase = true) : ignoreCase_(ignoreCase) {
    RegisterWords();
    // What is registered is the address of the pointer, not the text. A test can therefore aim
    // sText at another buffer and evaluate again without compiling. With -1 in place of a length
    // the text runs to its NUL; a real length, as in the fixed-length test below, stops after that
    // many bytes.
    AddStringVariable("s", &sText, -1);
    AddStringVariable("t", &tText, -1);
    AddIntegerVariable("i", &i);
    AddIntegerVariable("j", &j);
    AddIntegerVariable("k", &k);
    AddLargeIntVariable("l", &l);
    AddFloatVariable("f", &f);
    AddDateTimeVariable("d", &d);
  }

  // Compiles and evaluates; the text result, or the value as text for other kinds.
  std::string Run(const std::string& text) {
    // Evaluate() runs whatever list the last Compile() left, so the order matters. An error in the
    // text leaves here as an exception and no value is read.
    Compile(text);
    Evaluate();
    // The kind has to pick the type passed to Get, because the result is stored untyped: booleans
    // take one byte, integers four, 64-bit integers and floats eight.
    switch (ResultKind()) {
      case VK::vkBoolean: return Result().Get<uint8_t>() ? "true" : "false";
      case VK::vkInteger: return std::to_string(Result().Get<int32_t>());
      case VK::vkLargeInt: return std::to_string(Result().Get<int64_t>());
      case VK::vkFloat:
      case VK::vkDateTime: {
        // Six significant digits are enough for the expected texts, such as 3.5 for f + i. A date
        // is a double too and comes out as its day number.
        return platform::FormatGeneral(Result().Get<double>(), 6);
      }
      case VK::vkString: return std::string(Result().Text());
      default: return "?";
    }
  }

  // The order of declaration counts: sText and tText take their addresses from these strings,
  // which must be built first. Changing sValue afterwards could move its characters and leave
  // sText behind, so the tests assign sText itself.
  std::string sValue = "Pupilles", tValue = "Dupont";
  const char* sText = sValue.c_str();
  const char* tText = tValue.c_str();
  int32_t i = 1, j = 2, k = 3;
  int64_t l = 10000000000LL;
  double f = 2.5, d = 0;

 protected:
  void RegisterWords() override { RegisterDbfWords(Words(), ignoreCase_); }
  // Doing nothing here leaves the name unresolved, and compiling then ends in the "Unknown
  // variable" error. A parser over a real table could add the missing variable at this point.
  void ResolveUnknownName(std::string_view) override {}

 private:
  bool ignoreCase_;
};

// A token as "I:31", "F:1.5", "S:text" for constants, the stored name otherwise.
std::string Describe(const ExprWord* w) {
  // Operators, functions and variables show their name; a constant, an operand that cannot change,
  // goes on to the switch and shows its value with a kind letter. So "s ='Pupilles'" reads as s, =
  // and S:Pupilles, which also proves that the quotes are gone from the value.
  if (!w->IsOperand() || w->CanChange()) return w->Name();
  switch (w->ValueKind()) {
    // ValueRef() gives an untyped pointer, so each cast is valid just under its own case label.
    case VK::vkInteger: return "I:" + std::to_string(*static_cast<const int32_t*>(w->ValueRef()));
    case VK::vkFloat: {
      return "F:" + platform::FormatGeneral(*static_cast<const double*>(w->ValueRef()), 6);
    }
    case VK::vkString: return "S:" + w->TextValue();
    default: return "?";
  }
}

// Stops after splitting the text, without the syntax checks of Compile(). That is why fragments
// such as a lone quote can be examined here. Tokens are joined by one blank, with none at either
// end.
std::string Tokens(TestParser& p, const std::string& text) {
  std::string out;
  for (const ExprWord* w : p.Tokenize(text)) out += (out.empty() ? "" : " ") + Describe(w);
  return out;
}

struct TokenCase {
  const char* text;
  const char* tokens;
};

TEST(ExprTokenizer, SplitsTextIntoWordsAndConstants) {
  // A decimal point makes a number a float, a dollar sign makes it a hexadecimal integer.
  // $FFFFFFFF fills all 32 bits and so reads back as -1. A literal left open keeps its opening
  // quote as part of the text, while a closed one loses both.
  const TokenCase cases[] = {
      {"s ='Pupilles'", "s = S:Pupilles"},
      {"  S='Pupilles'  ", "s = S:Pupilles"},  // names are matched ignoring case
      {"\"double\"", "S:double"},
      {"'it''s'", "S:it S:s"},  // no escape: the second quote ends the literal
      {"'open to the end", "S:'open to the end"},
      {"'", "S:'"},
      {"1.5", "F:1.5"},
      {".5", "F:0.5"},
      {"$1F", "I:31"},
      {"$ff", "I:255"},
      {"$FFFFFFFF", "I:-1"},
      {"2.0e3", "F:2000"},
      {"2.5e-1", "F:0.25"},
      {"12", "I:12"},
      {"i<=j", "i <= j"},
      {"i>=j", "i >= j"},
      {"i\tj", "i j"},  // control characters act as separators
      {"i\r\n=\r\nj", "i = j"},
      {"s + t", "s + t"},
      {"UPPER(s)", "upper ( s )"},
      {"SUBSTR(s,1,2)", "substr ( s , I:1 , I:2 ) "},
  };
  for (const auto& c : cases) {
    TestParser p;
    // Tokens() ends without a blank, so trailing blanks in the table are cut before comparing; the
    // SUBSTR entry has one.
    std::string expected = c.tokens;
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(Tokens(p, c.text), expected) << c.text;
  }
}

// Shared by the syntax errors and the number conversion errors, which differ in the exception type
// they expect.
struct ErrorCase {
  const char* text;
  const char* message;
};

// Every compile error, with its exact text.
TEST(ExprCompile, ErrorsCarryTheirExactMessages) {
  // Two NOTs cancel out, as "NOT NOT s" compiles to plain s. "(NOT NOT)" therefore ends up as
  // empty brackets, while the same words without brackets lack an operand. A literal is named with
  // its own quotes, hence the doubled quotes in ''a'', and under the ignoring-case rule 'B' is
  // reported as 'b'. An unknown name keeps the spelling it was typed in: TRUE stays TRUE.
  const ErrorCase cases[] = {
      {"s t", "Missing operator between 's' and 't'"},
      {"'a' 'B'", "Missing operator between ''a'' and ''b''"},
      {"i 12", "Missing operator between 'i' and '12'"},
      {"()", "Empty brackets ()"},
      {"s = ()", "Empty brackets ()"},
      {"(NOT NOT)", "Empty brackets ()"},
      {"NOT NOT", "Operand/function missing"},
      {"(", "Unequal brackets"},
      {"(s = t", "Unequal brackets"},
      {"s = t)", "Unequal brackets"},
      {"(s)(t)", "Missing operator between )("},
      {"(s) t", "Missing operator between ) and constant/variable"},
      {"s (t)", "Missing operator between constant/variable and ("},
      {"(s, t) = s", "Operand/function missing"},
      {"SUBSTR(s,,1)", "Operand/function missing"},
      {"+ 1", "Function or operand has too few arguments"},
      {"+ + + 1", "Function or operand has too few arguments"},
      {"i = + 1", "Function or operand has too few arguments"},
      {"i =", "Function or operand has too few arguments"},
      {"i + j +", "Function or operand has too few arguments"},
      {"STR", "Function or operand has too few arguments"},
      {"SUBSTR(s, 1)", "Function or operand has too few arguments"},
      {"i = NOT j", "Function or operand has too few arguments"},
      {"1 + 's'", "Argument type mismatch"},
      {"s = 1", "Argument type mismatch"},
      {"NOT s", "Argument type mismatch"},
      {"s AND t", "Argument type mismatch"},
      {"DTOS(1)", "Argument type mismatch"},
      {"STR(s)", "Argument type mismatch"},
      {"d = d", "Argument type mismatch"},  // dates do not compare
      {"UPPER(s, t)", "Function or operand has too many arguments"},
      {"STR(1, 2, 3, 4)", "Function or operand has too many arguments"},
      {"s NOT t", "Function or operand has too many arguments"},
      {"zz", "Unknown variable 'zz' found."},
      {"s <> t", "Unknown variable '<>' found."},
      {"i - j", "Unknown variable '-' found."},
      {"i * j", "Unknown variable '*' found."},
      {"i / j", "Unknown variable '/' found."},
      {"s == t", "Unknown variable '==' found."},
      {"TRUE", "Unknown variable 'TRUE' found."},
      {"2.0E3", "Unknown variable 'E3' found."},  // only a lower-case e starts an exponent
      {"\xE9t\xE9", "Unknown variable '\xE9' found."},
  };
  for (const auto& c : cases) {
    // A new parser for each entry, so that the state checked after the error comes from this one
    // failed compile.
    TestParser p;
    try {
      p.Compile(c.text);
      // ADD_FAILURE records the problem and lets the loop go on; FAIL would return and skip the
      // remaining entries.
      ADD_FAILURE() << c.text << ": compiled as " << p.ListText();
    } catch (const ParserException& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
      // A failed compile must not leave half a list behind: the parser has to report nothing
      // compiled and no result kind.
      EXPECT_FALSE(p.Compiled()) << c.text;
      EXPECT_EQ(p.ResultKind(), VK::vkUnknown) << c.text;
    }
  }
}

TEST(ExprCompile, NumbersThatDoNotConvertAreConversionErrors) {
  // Without a decimal point the text is taken as an integer, exponent or not, so 2e3 fails where
  // 2.0e3 gives 2000. 99999999999 is beyond 32 bits, $123456789 has nine hexadecimal digits where
  // eight fit, and 1.0e999 is beyond the range of a double.
  const ErrorCase cases[] = {
      {"2e3", "'2e3' is not a valid integer value"},
      {"99999999999", "'99999999999' is not a valid integer value"},
      {"$123456789", "'$123456789' is not a valid integer value"},
      {"$1F.5", "'$1F.5' is not a valid integer value"},
      {".", "'.' is not a valid floating point value"},
      {"1.5e", "'1.5e' is not a valid floating point value"},
      {"1.0e999", "'1.0e999' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    TestParser p;
    try {
      p.Compile(c.text);
      ADD_FAILURE() << c.text;
    } catch (const ConvertError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

TEST(ExprWords, ASignatureOfSevenLettersIsRefused) {
  try {
    // The signature has one letter per argument, and seven is one more than a word may have. The
    // call below with six letters marks the other side of the limit. The null routine does no
    // harm, since nothing is evaluated.
    Function::MakeOperator("x", "SSSSSSS", VK::vkBoolean, nullptr, 10);
    FAIL();
  } catch (const ParserException& e) {
    EXPECT_STREQ(e.what(), "Too many arguments");
  }
  EXPECT_NO_THROW(Function::MakeFunction("y", "", "SSSSSS", 1, VK::vkString, nullptr));
}

// The overload test borrows this type and puts a single kind letter in list.
struct ListCase {
  const char* text;
  const char* list;  // the compiled list, word names in evaluation order
};

TEST(ExprCompile, GroupsByPrecedenceAndAssociatesToTheLeft) {
  // The list is in postfix order: operands first, then the word that uses them. From tightest to
  // loosest the binding is +, the comparisons, NOT, AND, OR. In "s = t OR i = j AND k = i" the
  // three comparisons come out first, then "and" joins the last two, then "or" takes the first
  // with that result. NOT s = t negates the comparison, not s.
  const ListCase cases[] = {
      {"s = t AND i = j OR k = i", "s t = i j = and k i = or"},  // ((s = t) AND (i = j)) OR (k = i)
      {"s = t OR i = j AND k = i", "s t = i j = k i = and or"},
      {"NOT s = t", "s t = not"},
      {"NOT NOT s", "s"},
      {"NOT NOT NOT s = t", "s t = not"},
      {"s = t AND NOT NOT i = j", "s t = i j = and"},
      {"i + j + k", "i j + k +"},
      {"i + (j + k)", "i j k + +"},
      {"i + j = k", "i j + k ="},
      {"k = i + j", "k i j + ="},
      {"((i)) = (((j)))", "i j ="},
      {"NOT s = t AND i = j", "s t = not i j = and"},
      {"s = t AND NOT i = j", "s t = i j = not and"},
      {"UPPER(s) = t", "s upper t ="},
      {"UPPER s = t", "s upper t ="},  // a function without brackets takes the next token
      {"STR(i + j, 3) = s", "i j + 3 str s ="},
  };
  for (const auto& c : cases) {
    TestParser p;
    p.Compile(c.text);
    EXPECT_EQ(p.ListText(), c.list) << c.text;
  }
}

TEST(ExprCompile, StringSumConcatenatesInOneBufferWithoutARoutine) {
  TestParser p;
  // Each text writes itself behind the previous one in the same result buffer, so the sum needs no
  // step of its own and the list holds just the three operands.
  p.Compile("s + t + s");
  EXPECT_EQ(p.ListText(), "s t s");  // no node for '+'
  EXPECT_EQ(p.ResultKind(), VK::vkString);
  p.Evaluate();
  EXPECT_EQ(p.Result().Text(), "PupillesDupontPupilles");
  // The inner sum has to be complete before UPPER works on it, and UPPER must leave alone what is
  // added later: the x stays in lower case.
  EXPECT_EQ(p.Run("UPPER(s + t) + 'x'"), "PUPILLESDUPONTx");
}

TEST(ExprCompile, FoldsTextFloatAndBooleanConstantsButNotIntegerSums) {
  TestParser p;
  p.Compile("'a' + 'b'");
  EXPECT_EQ(p.ListSize(), 1u);
  EXPECT_EQ(p.ListText(), "'ab'");
  // The result kind decides about folding, not the arguments. 1 + 2 gives an integer and stays as
  // three items, while 1.5 + 2 gives a float and shrinks to one.
  p.Compile("1 + 2");
  EXPECT_EQ(p.ListText(), "1 2 +");
  p.Evaluate();
  EXPECT_EQ(p.Result().Get<int32_t>(), 3);
  p.Compile("1.5 + 2");
  EXPECT_EQ(p.ListSize(), 1u);
  EXPECT_EQ(p.ResultKind(), VK::vkFloat);
  p.Compile("s = 'a' + 'b'");
  EXPECT_EQ(p.ListText(), "s 'ab' =");
  p.Compile("STR(5, 3) = s");  // STR's arguments are integers, but its value is a text
  EXPECT_EQ(p.ListText(), "'005' s =");
  // 1 = 1 has integer arguments but a boolean result, so it folds to true. The AND stays, since
  // its other side reads variables; a constant true on the left does not remove it.
  p.Compile("1 = 1 AND s = t");
  EXPECT_EQ(p.ListText(), "true s t = and");

  // The setting acts on later compiles. The same sum now keeps both literals and must still
  // evaluate to the same text.
  p.SetOptimize(false);
  p.Compile("'a' + 'b'");
  EXPECT_EQ(p.ListText(), "'a' 'b'");
  p.Evaluate();
  EXPECT_EQ(p.Result().Text(), "ab");
}

TEST(ExprCompile, OverloadsAreFoundLastRegisteredFirst) {
  TestParser p;
  const ExprWord* plus = p.Words().Find("+");
  std::string order;
  // Find() returns the overload registered last and NextOverload() leads back to older ones, so SS
  // at the end was registered first. A new overload therefore goes in front of the existing ones
  // and can take over calls they used to get.
  for (const ExprWord* w = plus; w; w = p.Words().NextOverload(w)) order += w->ArgSignature() + " ";
  EXPECT_EQ(order, "LI LL LF IL FL II IF FI FF SS ");
  const ExprWord* str = p.Words().Find("STR");
  // III stands before FII, so integers reach the routine that pads with zeros and floats go on to
  // the one that pads with blanks: STR(5, 3) gives 005, STR(0.0, 3) gives two blanks and a 0.
  EXPECT_EQ(str->ArgSignature(), "III");
  EXPECT_EQ(p.Words().NextOverload(str)->ArgSignature(), "FII");

  // A float on either side makes the sum a float, otherwise a 64-bit integer on either side makes
  // it 64-bit. So l + f is a float although l is the wider integer.
  const ListCase kinds[] = {{"i + j", "I"}, {"i + l", "L"}, {"l + i", "L"}, {"f + i", "F"},
                            {"l + f", "F"}, {"s + t", "S"}, {"STR(f)", "S"}};
  for (const auto& c : kinds) {
    p.Compile(c.text);
    // The letters are indexed by the numeric value of the kind. They must follow the order of the
    // ValueKind enumeration, so a change there needs the same change here.
    const char letter[] = "BILFDS";
    EXPECT_EQ(std::string(1, letter[static_cast<int>(p.ResultKind())]), c.list) << c.text;
  }
}

struct ValueCase {
  const char* text;
  const char* value;
};

TEST(ExprEvaluate, OperatorsAndFunctionsGiveTheirValues) {
  // An integer's width covers its sign and digits but not the decimals, so STR(i + 4, 3, 2) gives
  // 005 and then .00. For a float the width covers the whole text, and what is too long loses its
  // end: 1234.5678 at width 3 keeps 123, where the integer 12345 keeps 345. SUBSTR counts from 1
  // and gives an empty text when the range leaves the source: from 2, three characters of 'abc'
  // would need a fourth.
  const ValueCase cases[] = {
      // STR on integers: zero padded to the width, lowest digits kept.
      {"STR(5, 3)", "005"},
      {"STR(12345, 3)", "345"},
      {"STR(5)", "5"},
      {"STR(i + 4, 3, 2)", "005.00"},
      {"STR($80000000)", "-2147483648"},
      {"STR($80000000, 12)", "-02147483648"},
      // STR on floats: blank padded to a given width, cut to the width.
      {"STR(2.5, 6, 2)", "  2.50"},
      {"STR(f, 6, 2)", "  2.50"},
      {"STR(f)", "3"},  // halves round away from zero
      {"STR(0.125, 5, 2)", " 0.13"},
      {"STR(1234.5678, 3, 1)", "123"},
      {"STR(f, 4, 20)", "2.50"},
      {"STR(0.0, 3)", "  0"},
      {"STR(123456789012345.0)", "123456789012345"},
      {"STR(1234567890123456789.0)", "1.23456789012346E1"},  // cut at the default width 18
      {"SUBSTR('abcdef', 2, 3)", "bcd"},
      {"SUBSTR('abc', 2, 3)", ""},
      {"SUBSTR('abc', 2, 2)", "bc"},
      {"SUBSTR('abc', 0, 2)", ""},
      {"SUBSTR('abc', 1, $FFFFFFFF)", ""},
      {"SUBSTR(s, 1, 0)", ""},
      {"UPPER('abc\xE9z')", "ABC\xE9Z"},  // accented letters stay as they are
      {"UPPERCASE(s)", "PUPILLES"},
      {"LOWER('ABC\xC9Z')", "abc\xC9z"},
      {"LOWERCASE(t)", "dupont"},
      {"DTOS(d)", "18991230"},
      // sums
      {"i + j", "3"},
      {"$7FFFFFFF + i", "-2147483648"},  // 32-bit sums wrap
      {"l + i", "10000000001"},
      {"f + i", "3.5"},
      {"i + f", "3.5"},
      {"1.5 + 1.25", "2.75"},
      // numeric comparisons
      {"i < j", "true"},
      {"i >= j", "false"},
      {"f = 2.5", "true"},
      {"f > i", "true"},
      {"l > i", "true"},
      {"i <= l", "true"},
  };
  for (const auto& c : cases) {
    TestParser p;
    EXPECT_EQ(p.Run(c.text), c.value) << c.text;
  }
}

// There is no unary minus: negative numbers come from variables.
TEST(ExprEvaluate, StrOfANegativeIntegerKeepsItsSignFirst) {
  // The sign takes one place of the width and the lowest digits get the rest: -12345 at width 3
  // leaves two places, hence -45. At width 1 just the sign remains. $FFFFFFFD is -3 as a 32-bit
  // integer, and a negative width gives an empty text like 0 does.
  const struct {
    int32_t value;
    const char* text;
    const char* result;
  } cases[] = {
      {-5, "STR(i, 3)", "-05"}, {-5, "STR(i)", "-5"},     {-5, "STR(i, 1)", "-"},
      {-5, "STR(i, 0)", ""},    {-5, "STR(i, $FFFFFFFD)", ""},   {-12345, "STR(i, 3)", "-45"},
      {-5, "STR(i, 4, 1)", "-005.0"},
  };
  for (const auto& c : cases) {
    TestParser p;
    // The parser reads i through its address, so the value can be set after construction and
    // before the run.
    p.i = c.value;
    EXPECT_EQ(p.Run(c.text), c.result) << c.text;
  }
  TestParser p;
  p.f = -2.5;
  EXPECT_EQ(p.Run("STR(f, 4)"), "  -3");
  // Rounded to two decimals this is zero, and the zero must not keep a minus sign.
  p.f = -0.001;
  EXPECT_EQ(p.Run("STR(f, 5, 2)"), " 0.00");
}

TEST(ExprEvaluate, DtosWritesTheDateAsEightDigits) {
  TestParser p;
  // The fraction 0.75 is a time of day, 18:00. DTOS must drop it rather than round up to the next
  // day.
  p.d = platform::EncodeDate(2024, 3, 5) + 0.75;
  EXPECT_EQ(p.Run("DTOS(d)"), "20240305");
  p.d = 1e300;  // no such date: the zero date
  EXPECT_EQ(p.Run("DTOS(d)"), "18991230");
}

TEST(ExprEvaluate, TextComparisonsUseTheLocaleOnWholeTexts) {
  // The sharp s literal is split in two because a \x escape swallows every hexadecimal digit after
  // it, and the following e is one. In byte order 'B' (66) would come before 'a' (97); the locale
  // puts a first.
  const ValueCase insensitive[] = {
      {"s = 'Pupilles'", "true"},
      {"s = 'pupilles'", "true"},
      {"s = 'Pupille'", "false"},  // no partial match
      {"s = 'Pupilles '", "false"},  // no trimming
      {"'a' < 'B'", "true"},   // the locale's order, not the byte order
      {"'e' < '\xE9'", "true"},
      {"'\xE9' < 'f'", "true"},
      {"'stra\xDF" "e' = 'STRASSE'", "true"},  // full case folding
      {"s >= 'PUPILLES'", "true"},
      {"s <= 'pupilles'", "true"},
      {"s > t", "true"},
  };
  for (const auto& c : insensitive) {
    // The case rule is passed on when the words are registered, so it is fixed for the life of a
    // parser and each rule needs a parser of its own.
    TestParser p(true);
    EXPECT_EQ(p.Run(c.text), c.value) << c.text;
  }
  const ValueCase sensitive[] = {
      {"s = 'Pupilles'", "true"},
      {"s = 'pupilles'", "false"},
      {"'a' < 'B'", "true"},
      {"s > 'pupilles'", "true"},  // upper case sorts after lower case at the same letters
  };
  for (const auto& c : sensitive) {
    TestParser p(false);
    EXPECT_EQ(p.Run(c.text), c.value) << c.text;
  }
}

TEST(ExprEvaluate, LogicEvaluatesBothSides) {
  // With i = 1 and j = 2, NOT i = 1 is false. The brackets make NOT cover the whole AND, which is
  // false because j is not 3, so the result is true.
  const ValueCase cases[] = {
      {"i = 1 AND j = 2", "true"}, {"i = 1 AND j = 3", "false"}, {"i = 5 OR j = 2", "true"},
      {"i = 5 OR j = 5", "false"}, {"NOT i = 1", "false"},         {"NOT NOT i = 1", "true"},
      {"NOT (i = 1 AND j = 3)", "true"},
  };
  for (const auto& c : cases) {
    TestParser p;
    EXPECT_EQ(p.Run(c.text), c.value) << c.text;
  }
}

TEST(ExprEvaluate, VariablesAreReadAtEveryEvaluation) {
  TestParser p;
  p.Compile("s = 'Minimes' AND i + 1 = j");
  p.Evaluate();
  EXPECT_EQ(p.Result().Get<uint8_t>(), 0);
  std::string minimes = "Minimes";
  // Only the address is kept, so minimes has to outlive the evaluations that follow. Now both
  // sides hold, as i + 1 is 2 and equals j; setting j to 7 breaks the right side again.
  p.sText = minimes.c_str();
  p.Evaluate();
  EXPECT_EQ(p.Result().Get<uint8_t>(), 1);
  p.j = 7;
  p.Evaluate();
  EXPECT_EQ(p.Result().Get<uint8_t>(), 0);
}

TEST(ExprEvaluate, FixedLengthTextsCopyExactlyTheirLength) {
  TestParser p;
  // There is no NUL in or after the field, so the length of 4 is the one thing that keeps ZZ out
  // of the text. The blanks inside the length count: the field equals 'AB  ' but not 'AB'.
  char field[] = {'A', 'B', ' ', ' ', 'Z', 'Z'};  // a four-byte field followed by other bytes
  const char* text = field;
  p.AddStringVariable("fld", &text, 4);
  EXPECT_EQ(p.Run("fld + '|'"), "AB  |");
  EXPECT_EQ(p.Run("fld = 'AB'"), "false");
  EXPECT_EQ(p.Run("fld = 'AB  '"), "true");
}

TEST(ExprEvaluate, TextsLongerThanTheirBufferGrowItOnceAndReuseIt) {
  TestParser p;
  std::string longText(1000, 'x');
  p.sText = longText.c_str();
  p.Compile("s + t");
  p.Evaluate();
  EXPECT_EQ(p.Result().Text().size(), 1006u);
  const char* start = p.ResultBuffer();
  int32_t size = p.Result().Size();
  // 1006 characters plus 4 make 1010; rounded down to a multiple of 32 that is 992, and one more
  // step of 32 gives 1024.
  EXPECT_EQ(size, (1006 + 4) / 32 * 32 + 32);
  // Texts of unchanged length must fit the grown buffer, so neither its address nor its size may
  // move.
  for (int n = 0; n < 10; ++n) p.Evaluate();
  EXPECT_EQ(p.ResultBuffer(), start);
  EXPECT_EQ(p.Result().Size(), size);
}

TEST(ExprVariables, RedefiningAVariableRewiresTheCompiledList) {
  TestParser p;
  p.Compile("i = 5");
  p.Evaluate();
  EXPECT_EQ(p.Result().Get<uint8_t>(), 0);
  int32_t five = 5;
  // "I" names the existing i, since names ignore case. The compiled list has to follow to the new
  // address without another Compile(): the same comparison turns from 1 = 5 into 5 = 5.
  p.AddIntegerVariable("I", &five);
  p.Evaluate();
  EXPECT_EQ(p.Result().Get<uint8_t>(), 1);
  EXPECT_EQ(p.ListText(), "i 5 =");
}

TEST(ExprVariables, TableErrorsArePlainExceptions) {
  TestParser p;
  int32_t v = 0;
  try {
    // A variable takes no arguments and upper takes one, so the name cannot be taken over.
    p.AddIntegerVariable("upper", &v);  // a function of one argument
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot replace variable/function MaxFunctionArg doesn't match");
  }
  p.Compile("i = 1");
  try {
    // Removal is refused while anything is compiled, even though "i = 1" does not use j.
    // ClearCompiled() has to come first.
    p.RemoveWord("j", nullptr);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot undefine function/variable while expression present");
  }
  p.ClearCompiled();
  p.RemoveWord("j", nullptr);
  EXPECT_EQ(p.Words().Find("j"), nullptr);
}

TEST(ExprCompile, EmptyTextCompilesNothing) {
  TestParser p;
  p.Compile("i = 1");
  // Blank text is not an error, but it does drop the previous expression.
  p.Compile(" \t ");
  EXPECT_FALSE(p.Compiled());
  EXPECT_EQ(p.ResultKind(), VK::vkUnknown);
  p.Evaluate();  // runs nothing
}

TEST(ExprCompile, ExtremeShapesAreRefusedOrHandledQuickly) {
  TestParser p;
  // Deep but harmless brackets around one operand.
  std::string deep = std::string(100000, '(') + "i" + std::string(100000, ')');
  // Brackets alone must not count towards the complexity limit: 100000 levels here still leave a
  // list of one operand.
  EXPECT_EQ(p.Run(deep), "1");
  // A chain too long to keep as a tree.
  std::string chain = "i";
  // 5000 additions are refused, while 300 further down pass and give 1 + 300 = 301. The same
  // parser serves all four texts, so a refusal must also leave it usable.
  for (int n = 0; n < 5000; ++n) chain += " + i";
  try {
    p.Compile(chain);
    FAIL();
  } catch (const ParserException& e) {
    EXPECT_STREQ(e.what(), "Expression too complex");
  }
  std::string nested;
  for (int n = 0; n < 3000; ++n) nested += "UPPER(";
  nested += "s" + std::string(3000, ')');
  EXPECT_THROW(p.Compile(nested), ParserException);
  // A chain of modest length is fine.
  std::string ok = "i";
  for (int n = 0; n < 300; ++n) ok += " + i";
  EXPECT_EQ(p.Run(ok), "301");
}

}  // namespace
}  // namespace dbf

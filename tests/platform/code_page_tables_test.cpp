// The table conversions against ICU's own string conversions, for every single-byte code
// page installed: every byte, every BMP character, and the texts the tables leave to ICU.
#include "platform/code_page_tables.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "platform/codepage.h"

namespace platform::detail {
// Declared here to give the tests the library's own converter. The helpers below use it without
// closing it, unlike the UTF-8 converter they open themselves.
UConverter* OpenIcuConverter(int codePage);
}

namespace {

using platform::CodePageTables;

// ICU's own answer, used as the expected value. The converter stays open between calls, so it is
// reset first to drop any state an earlier text left in it.
std::u16string IcuToUtf16(int codePage, std::string_view bytes) {
  UConverter* c = platform::detail::OpenIcuConverter(codePage);
  ucnv_reset(c);
  std::u16string out(bytes.size() * 2 + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string IcuFromUtf16(int codePage, std::u16string_view text) {
  UConverter* c = platform::detail::OpenIcuConverter(codePage);
  ucnv_reset(c);
  // Four bytes for each unit plus four to spare; the count ICU returns then trims the string to
  // what was written.
  std::string out(text.size() * 4 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  // Three bytes for each unit are enough: a BMP character takes at most three, and a surrogate
  // pair takes four for its two units. A surrogate without its partner becomes U+FFFD.
  std::string out(text.size() * 3 + 4, '\0');
  int32_t n = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n, reinterpret_cast<const UChar*>(text.data()),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(static_cast<size_t>(n));
  return out;
}

// What ICU's UTF-8 converter reads, repairs included.
std::u16string IcuFromUtf8(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* c = ucnv_open("UTF-8", &status);
  // UTF-8 never yields more units than it has bytes: even a four-byte character gives only two.
  std::u16string out(utf8.size() + 2, u'\0');
  // Cleared again because opening may leave a warning in the status.
  status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), utf8.data(),
                            static_cast<int32_t>(utf8.size()), &status);
  ucnv_close(c);
  out.resize(static_cast<size_t>(n));
  return out;
}

TEST(CodePageTables, EveryByteAndEveryBmpCharacterAsIcuConvertsThem) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  std::u16string allUnits;
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the loop.
  // Surrogates are left out since alone they are no characters.
  for (char32_t u = 0; u < 0x10000; ++u)
    if (!U16_IS_SURROGATE(u)) allUnits.push_back(static_cast<char16_t>(u));
  int tabled = 0;
  for (int cp : platform::InstalledCodePages()) {
    const CodePageTables* tables = CodePageTables::For(cp);
    if (!tables) continue;
    ++tabled;
    // ICU's reading of all 256 bytes serves three checks: directly as UTF-16, as UTF-8, and as the
    // middle step of the conversion to 1252.
    const std::u16string wide = IcuToUtf16(cp, allBytes);
    EXPECT_EQ(platform::ToUtf16(cp, allBytes), wide) << cp;
    EXPECT_EQ(platform::ToUtf8(cp, allBytes), Utf16ToUtf8(wide)) << cp;
    EXPECT_EQ(platform::FromUtf16(cp, allUnits), IcuFromUtf16(cp, allUnits)) << cp;
    EXPECT_EQ(platform::FromUtf8(cp, Utf16ToUtf8(allUnits)), IcuFromUtf16(cp, allUnits)) << cp;
    EXPECT_EQ(platform::ConvertCodePage(cp, 1252, allBytes), IcuFromUtf16(1252, wide)) << cp;
  }
  // Pages without tables are skipped above, so this count keeps the test from passing with hardly
  // any page compared.
  EXPECT_GE(tabled, 20);  // the DOS, Windows and Mac pages of the language drivers
  EXPECT_NE(CodePageTables::For(850), nullptr);
  EXPECT_NE(CodePageTables::For(1252), nullptr);
  // The member table's conversions go byte for byte both ways.
  EXPECT_NE(platform::ByteTranslation(1252, 850), nullptr);
  EXPECT_NE(platform::ByteTranslation(850, 1252), nullptr);
}

TEST(CodePageTables, TextsTheTablesCannotTakeGetIcusRepairs) {
  const std::string utf8[] = {
      "caf\xC3",                   // cut in the middle of a character
      "\xE9t\xE9",                 // Latin-1 bytes, not UTF-8
      "\xC0\xAF",                  // overlong
      "\xED\xA0\x80x",             // an encoded surrogate
      "smile \xF0\x9F\x98\x80 !",  // beyond the BMP
  };
  // The expected text takes two steps, ICU's repair into UTF-16 and then the code page, so the
  // replacement characters must match as well.
  for (int cp : {850, 1252, 437}) {
    for (const std::string& text : utf8)
      EXPECT_EQ(platform::FromUtf8(cp, text), IcuFromUtf16(cp, IcuFromUtf8(text))) << cp << " " << text;
    // A high surrogate followed by a plain letter, so the pair is never completed.
    const std::u16string lone = u"a\xD800z";
    EXPECT_EQ(platform::FromUtf16(cp, lone), IcuFromUtf16(cp, lone)) << cp;
  }
}

TEST(CodePageTables, MultiByteCodePagesStayWithIcu) {
  // No tables for a double-byte page, nor for a number that is not installed; callers must expect
  // null from both.
  EXPECT_EQ(CodePageTables::For(932), nullptr);
  EXPECT_EQ(CodePageTables::For(12345), nullptr);
  EXPECT_EQ(platform::ByteTranslation(1252, 932), nullptr);
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  EXPECT_EQ(platform::ToUtf8(932, platform::FromUtf8(932, nihon)), nihon);
  // Two characters of two bytes each.
  EXPECT_EQ(platform::FromUtf8(932, nihon).size(), 4u);
}

}  // namespace

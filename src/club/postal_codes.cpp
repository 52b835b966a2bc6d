/*
 * Reads the postal code list into two sorted vectors and answers lookups from them by binary
 * search. Parse checks the text and fills both: codes_ keeps a code with its communes in file
 * order, towns_ holds a (TownKey, code) pair per commune for the way back from town to code. Load
 * puts a size limit and the file name around Parse, ShippedFile picks the path, and Shipped keeps
 * one list for the whole process. Lookups fold the town with the same TownKey as Parse, so both
 * sides change together.
 */
#include "club/postal_codes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "club/companion_table.h"
#include "platform/numbers.h"

namespace club {
namespace {

// Code page 1252's accented letters without their accents, upper case (0xC0 … 0xFF).
constexpr const char* kFolded =
    "AAAAAAACEEEEIIII"   // C0-CF (Æ as A: names hold it rarely, and then as AE below)
    "DNOOOOOxOUUUUYTS"   // D0-DF
    "AAAAAAACEEEEIIII"   // E0-EF
    "DNOOOOO/OUUUUYTY";  // F0-FF

}  // namespace

// Works byte by byte, so the input must be single-byte 1252 text, not UTF-8: é is 0xE9, entry 41
// of kFolded, which is E.
std::string PostalCodes::TownKey(std::string_view ansi) {
  std::string key;
  for (const char ch : ansi) {
    const auto b = static_cast<unsigned char>(ch);
    std::string piece;
    if (b >= 'a' && b <= 'z') piece = static_cast<char>(b - 'a' + 'A');
    else if (b == 0x8C || b == 0x9C) piece = "OE";
    else if (b == 0xC6 || b == 0xE6) piece = "AE";
    else if (b >= 0xC0) piece = kFolded[b - 0xC0];
    else if (b == ' ' || b == '-' || b == '\'' || b == 0x92 || b == '\t') piece = " ";
    else piece = static_cast<char>(b);
    // A separator is dropped at the start and after another one; with the trim below, " L' Isle -
    // " gives "L ISLE".
    if (piece == " " && (key.empty() || key.back() == ' ')) continue;
    key += piece;
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

PostalCodes PostalCodes::Parse(std::string_view text) {
  PostalCodes list;
  size_t from = 0;
  int lineNumber = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const bool codeOk = line.size() > 6 && line[5] == ' ' &&
                        std::all_of(line.begin(), line.begin() + 5, platform::IsAsciiDigit);
    if (!codeOk) throw ClubError("line " + std::to_string(lineNumber) + " of the postal code list does not read");
    std::string code(line.substr(0, 5));
    // Codes must rise strictly, because TownsOf searches codes_ by halves; a repeated code is
    // refused too, so a code's communes stand on one line.
    if (!list.codes_.empty() && list.codes_.back().first >= code)
      throw ClubError("line " + std::to_string(lineNumber) + " of the postal code list is out of order");
    std::vector<std::string> towns;
    size_t at = 6;
    // The bound includes line.size() so that a bar at the end of the line leads to one more turn
    // and is refused as an empty commune. After a normal last commune, at is size + 1 and the loop
    // ends.
    while (at <= line.size()) {
      size_t bar = line.find('|', at);
      if (bar == std::string_view::npos) bar = line.size();
      if (bar == at) throw ClubError("line " + std::to_string(lineNumber) + " of the postal code list has an empty commune");
      towns.emplace_back(line.substr(at, bar - at));
      at = bar + 1;
    }
    for (const std::string& t : towns) list.towns_.emplace_back(TownKey(t), code);
    list.codes_.emplace_back(std::move(code), std::move(towns));
  }
  // Sorted by key, then code: CodesOf finds the first pair of a key and reads on, which gives the
  // codes in ascending order.
  std::sort(list.towns_.begin(), list.towns_.end());
  return list;
}

PostalCodes PostalCodes::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ClubError("the postal code list " + file.string() + " cannot be read");
  // Measured before it is read in, so a wrong file named by TATAMIX_POSTAL_CODES is not loaded whole.
  std::error_code ec;
  // When the size cannot be told, file_size sets ec and returns the largest value; !ec is tested
  // after the call, so such a file goes on to the second check below.
  if (std::filesystem::file_size(file, ec) > (16u << 20) && !ec)
    throw ClubError("the postal code list " + file.string() + " is far too large");
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (buffer.str().size() > (16u << 20)) throw ClubError("the postal code list " + file.string() + " is far too large");
  try {
    return Parse(buffer.str());
  } catch (const ClubError& e) {
    throw ClubError(file.string() + ": " + e.what());
  }
}

std::filesystem::path PostalCodes::ShippedFile() {
  if (const char* env = std::getenv("TATAMIX_POSTAL_CODES"); env && *env) return env;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path installed = (self.parent_path() / TATAMIX_POSTAL_CODES_FROM_BIN).lexically_normal();
    if (std::filesystem::exists(installed, ec)) return installed;
  }
  return TATAMIX_POSTAL_CODES_BUILT;
}

const PostalCodes* PostalCodes::Shipped(std::string* why) {
  static std::once_flag once;
  static std::unique_ptr<PostalCodes> list;
  static std::string failure;
  // A ClubError is caught inside the call, so the once flag is set and a failed load is not tried
  // again: later callers get nullptr and the same reason.
  std::call_once(once, [] {
    try {
      list = std::make_unique<PostalCodes>(Load(ShippedFile()));
    } catch (const ClubError& e) {
      failure = e.what();
    }
  });
  if (!list && why) *why = failure;
  return list.get();
}

const std::vector<std::string>& PostalCodes::TownsOf(std::string_view code) const {
  // Static, so that the reference returned for an unknown code stays valid.
  static const std::vector<std::string> none;
  auto it = std::lower_bound(codes_.begin(), codes_.end(), code, [](const auto& entry, std::string_view c) { return entry.first < c; });
  return it != codes_.end() && it->first == code ? it->second : none;
}

std::vector<std::string> PostalCodes::CodesOf(std::string_view town) const {
  const std::string key = TownKey(town);
  std::vector<std::string> codes;
  auto it = std::lower_bound(towns_.begin(), towns_.end(), key, [](const auto& entry, const std::string& k) { return entry.first < k; });
  for (; it != towns_.end() && it->first == key; ++it) codes.push_back(it->second);
  return codes;
}

// False needs both the code and the town in the list, but not together. Paired with the list's
// 45200, "Amilly" agrees, and so does a town the list does not hold.
bool PostalCodes::Agree(std::string_view code, std::string_view town) const {
  const std::vector<std::string>& towns = TownsOf(code);
  if (towns.empty() || CodesOf(town).empty()) return true;
  const std::string key = TownKey(town);
  return std::any_of(towns.begin(), towns.end(), [&](const std::string& t) { return TownKey(t) == key; });
}

}  // namespace club

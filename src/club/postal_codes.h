// The French postal codes and their communes, from the file the build makes of the
// codes-postaux package (share/tatamix/codes_postaux.txt: "45200 AMILLY|MONTARGIS|PAUCOURT",
// one line per code). Towns are compared as the town box writes them: upper case, accents
// dropped, blanks, hyphens and apostrophes alike ("Saint-Denis", "SAINT DENIS").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace club {

class PostalCodes {
 public:
  // The list in `text`; throws ClubError naming the first line that does not read.
  static PostalCodes Parse(std::string_view text);
  // The file; throws ClubError when it is missing or does not read.
  static PostalCodes Load(const std::filesystem::path& file);
  // The shipped list, loaded once: $TATAMIX_POSTAL_CODES when set, else
  // share/tatamix/codes_postaux.txt beside the installed programs, else the build tree's.
  // nullptr when none can be read; `why` then says so (English).
  static const PostalCodes* Shipped(std::string* why = nullptr);
  static std::filesystem::path ShippedFile();

  // The communes of a five-digit code, in order (as the town box writes them); empty for none.
  const std::vector<std::string>& TownsOf(std::string_view code) const;
  // The codes of a town (ANSI text, as the box holds it), in order; empty for none.
  std::vector<std::string> CodesOf(std::string_view town) const;
  // Whether `town` is one of `code`'s communes; true too when either is unknown to the list
  // (a foreign member, a former commune): only a pair the list contradicts disagrees.
  bool Agree(std::string_view code, std::string_view town) const;
  size_t CodeCount() const { return codes_.size(); }

  // The comparison key of a town name in ANSI: upper case, accents dropped, one blank for
  // each run of blanks, hyphens and apostrophes.
  static std::string TownKey(std::string_view ansi);

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> codes_;  // sorted by code
  std::vector<std::pair<std::string, std::string>> towns_;               // (key, code), sorted
};

}  // namespace club

// The reminder letters: the letterhead, the addressee's block on the right as a window
// envelope shows it, the subject, the list of documents, the closing and the president's name.
#include "club_reports/reminder_letters.h"

#include "club/age_category.h"
#include "club/document_rules.h"
#include "pages/fixed_document.h"
#include "platform/codepage.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

using pages::Align;
namespace sheet = reports::sheet;

constexpr double kWidth = 190;         // inside the margins
constexpr double kLine = sheet::kLineHeight;
// 277 is the height of A4 less 20 mm, as 190 is its width less 20 mm. Text that would pass 265
// goes to a new page.
constexpr double kBottom = 277 - 12;   // the last line a page takes

// Drops spaces only, so line breaks inside or around an address stay. A text of nothing but spaces
// becomes empty, which RemindersOf relies on to notice a missing payer or address.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string SeasonText(int season) { return std::to_string(season) + " - " + std::to_string(season + 1); }

// Lines of `text` split at '\n'.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // `<=` lets the search run once more after a final '\n'. An empty text gives one empty line and
  // "a\n\nb" gives "a", "", "b"; the caller skips the empty ones.
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Rough lines a text of 10 pt takes in a box `widthMm` wide (2 mm a character on average).
int WrappedLines(const std::string& utf8, double widthMm) {
  // Counts characters, not bytes: in UTF-8 the bytes after the first of a character have the form
  // 10xxxxxx and are passed over, so "é" counts once.
  size_t characters = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++characters;
  // The division uses 1.9 mm a character: a box of 182 mm holds 95, so 200 characters give 200 /
  // 95 + 1 = 3 lines. A text that fills its last line exactly is given one line more than it
  // needs.
  const size_t perLine = static_cast<size_t>(widthMm / 1.9);
  return static_cast<int>(characters / std::max<size_t>(perLine, 1)) + 1;
}

}  // namespace

// Without a family register the list is empty, and RemindersOf then writes to each member
// separately. The families are returned by value, so they outlive the register opened here.
std::vector<club::Family> ReadFamilies(const std::filesystem::path& dataFolder) {
  if (!club::FamilyRegister::Exists(dataFolder)) return {};
  return club::FamilyRegister(dataFolder, false, false).Families();
}

// Gives one letter per family and one per member without a family, in the order they first appear
// in `selection`. Only selected members are named in a family's letter, and an entry with nothing
// due still yields a letter. The member numbers are used as indexes unchecked, so they must be
// valid in both `club.members` and `club.address`.
std::vector<Reminder> RemindersOf(const club::ClubPapers& club, const std::vector<club::MemberPapers>& selection,
                                  const std::vector<club::Family>& families) {
  std::vector<Reminder> letters;
  // Holds indexes because `letters` may move its elements when it grows; a pointer kept from an
  // earlier member would dangle. `letter` below is therefore looked up afresh for each member.
  std::vector<std::pair<const club::Family*, size_t>> familyLetters;  // the family's letter, by index
  for (const club::MemberPapers& one : selection) {
    const club::MemberFacts& m = club.members[one.member];
    const std::string first = platform::ToUtf8(club.codePage, m.fingerprint.firstName);
    const std::string name = first + " " + platform::ToUtf8(club.codePage, m.fingerprint.surname);
    const club::Family* family = club::FamilyOf(families, m);
    Reminder* letter = nullptr;
    if (family) {
      // Families are matched by address, so two members share a letter only when FamilyOf returns
      // the same object for both.
      for (const auto& [f, index] : familyLetters)
        if (f == family) letter = &letters[index];
      if (!letter) {
        Reminder r;
        // The family register's texts are read as code page 850, whereas the members' names use
        // the club's own code page; swapping the two would garble accents.
        const std::string payer = Trimmed(platform::ToUtf8(850, family->payer));
        r.addressee = payer.empty() ? "Famille " + platform::ToUtf8(club.codePage, m.fingerprint.surname) : payer;
        r.address = Trimmed(platform::ToUtf8(850, family->address));
        // Trimmed after joining, so a missing postal code or town leaves no stray space, and
        // `place` is empty when both are.
        const std::string place = Trimmed(platform::ToUtf8(850, family->postalCode) + " " +
                                          platform::ToUtf8(850, family->town));
        if (!place.empty()) r.address += (r.address.empty() ? "" : "\n") + place;
        // A family without an address of its own is written to at its first member's.
        if (r.address.empty()) r.address = club.address[one.member];
        // Must come before the push_back: the size at this moment is the index the new letter will
        // get.
        familyLetters.emplace_back(family, letters.size());
        letters.push_back(std::move(r));
        letter = &letters.back();
      }
    } else {
      Reminder r;
      r.addressee = one.minor ? "Aux parents de " + name : name;
      r.address = club.address[one.member];
      letters.push_back(std::move(r));
      letter = &letters.back();
    }
    for (const club::PaperDue& d : one.due) {
      // In a family's letter each line begins with the first name, since one list covers several
      // members.
      letter->missing.push_back((family ? first + " — " : std::string()) + d.rule->label + " : " + d.reason);
      // Needs a blocking rule and a member who competes. Once set it stays, so one such paper is
      // enough for the whole family's letter.
      letter->blocksCompetition = letter->blocksCompetition || (d.rule->blocksCompetition && one.competitor);
    }
  }
  return letters;
}

// Lays each letter from a fresh page, with `y` running down in mm from the top margin. Heights
// come from the estimate of WrappedLines, used both for the box of a text and for the step to the
// next one.
std::unique_ptr<pages::Document> LayReminderLetters(const std::vector<Reminder>& letters, int season,
                                                    const ClubDetails& details, const reports::ReportPictures& pictures,
                                                    const std::string& yyyymmdd) {
  std::vector<pages::Page> pages;
  for (const Reminder& letter : letters) {
    std::vector<pages::Item> items;
    double y = AddLetterhead(items, details, pictures) + 14;
    // The addressee where a window envelope shows it.
    items.push_back(sheet::Text({105, y, 85, kLine}, letter.addressee, 11, Align::kLeft, true, pages::kBlack,
                                "Destinataire"));
    double line = y + kLine + 0.5;
    for (const std::string& text : LinesOf(letter.address)) {
      if (text.empty()) continue;
      items.push_back(sheet::Text({105, line, 85, kLine}, text, 10, Align::kLeft));
      line += kLine;
    }
    // The block counts for at least four lines, so the date stands at the same height for short
    // addresses; a longer address pushes the rest of the letter down.
    y = std::max(line, y + 4 * kLine) + 10;
    items.push_back(sheet::Text({0, y, kWidth, kLine}, DoneAtLine(details, yyyymmdd), 10, Align::kRight));
    y += 2 * kLine;
    items.push_back(sheet::Text({0, y, kWidth, kLine},
                                "Objet : pièces du dossier pour la saison " + SeasonText(season), 10, Align::kLeft,
                                true, pages::kBlack, "Objet"));
    y += 2 * kLine;
    const std::string body[] = {
        "Madame, Monsieur,",
        "Pour la saison " + SeasonText(season) + ", le dossier d'inscription au club attend encore les pièces "
            "suivantes :",
    };
    for (const std::string& text : body) {
      const int lines = WrappedLines(text, kWidth);
      items.push_back(sheet::Text({0, y, kWidth, lines * kLine}, text, 10, Align::kLeft));
      y += lines * kLine + 2;
    }
    y += 1;
    // Closes the current page and empties `items` for the next. Whoever calls it in mid-letter
    // must also set `y` back to 0; the continuation page has no letterhead and starts at the top
    // margin.
    auto flush = [&] {
      pages.push_back(sheet::OnePage(items));
      items.clear();
    };
    for (const std::string& text : letter.missing) {
      const int lines = WrappedLines(text, kWidth - 8);
      // Tested before the bullet is placed, so a document's text is never split between two pages.
      if (y + lines * kLine > kBottom) {
        flush();
        y = 0;
      }
      items.push_back(sheet::Text({2, y, 6, kLine}, "•", 10, Align::kLeft));
      items.push_back(sheet::Text({8, y, kWidth - 8, lines * kLine}, text, 10, Align::kLeft, false, pages::kBlack,
                                  "Piece"));
      y += lines * kLine + 1;
    }
    y += 4;
    std::vector<std::string> closing;
    // The warning about competitions comes first, and only when a missing paper blocks a
    // competitor.
    if (letter.blocksCompetition)
      closing.push_back("Sans elles, la participation aux compétitions n'est pas possible.");
    closing.push_back("Merci de les remettre au club au plus tôt, ou de les envoyer à son adresse.");
    closing.push_back("Veuillez agréer, Madame, Monsieur, nos salutations sportives.");
    for (const std::string& text : closing) {
      const int lines = WrappedLines(text, kWidth);
      if (y + lines * kLine > kBottom) {
        flush();
        y = 0;
      }
      items.push_back(sheet::Text({0, y, kWidth, lines * kLine}, text, 10, Align::kLeft));
      y += lines * kLine + 2;
    }
    // Without a president's name the letter ends with the closing. Otherwise the room is tested
    // once for both lines, so the title and the name stay on one page.
    if (!details.president.empty()) {
      if (y + 3 * kLine > kBottom) {
        flush();
        y = 0;
      }
      y += 6;
      items.push_back(sheet::Text({110, y, 80, kLine}, "Le président,", 10, Align::kLeft));
      items.push_back(sheet::Text({110, y + kLine, 80, kLine}, details.president, 10, Align::kLeft, true));
    }
    flush();
  }
  // With no letters the document still gets one blank page.
  if (pages.empty()) pages.emplace_back();
  auto document = std::make_unique<pages::FixedDocument>(std::move(pages));
  document->SetFacts({sheet::DocumentName("Lettres de rappel", "saison " + SeasonText(season)), {}, false});
  return document;
}

}  // namespace club_reports

// The import's checks, its journal and its writes. A row's values are checked once, when the
// plan is made, into the program's form; writing them cannot then fail but for the disk or a
// lock. The journal holds those values as hex of their ANSI bytes, one row a line:
//
//     TATAMIX IMPORT 1
//     records N                       (the member table's record count before the first write)
//     C index line FIELD=HEX …        (a member to create)
//     U index line RECNO FIELD=HEX …  (a member to update)
//     end
#include "club/member_import.h"


#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "club/companion_table.h"
#include "club/import_texts.h"
#include "club/journal_file.h"
#include "club/member_link.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/locale.h"
#include "platform/numbers.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "platform/text_fit.h"

namespace club {
namespace fs = std::filesystem;
namespace {

constexpr const char* kJournalFile = "Import.jnl";
constexpr const char* kJournalHeading = "TATAMIX IMPORT 1";
// The byte that WriteRows locks in the journal. It lies far beyond the 256 MiB that ReadJournal
// accepts, so the lock never covers journal text.
constexpr uint64_t kRunningLock = 0x7FFFFFF0u;

std::string Fill(const char* pattern, std::initializer_list<std::string_view> args) {
  return platform::FillPlaceholders(pattern, args);
}

// UTF-8 lower-cased, accents dropped, only letters and digits kept: "Date de naissance" and
// "DATE_NAISSANCE" both give "datedenaissance"-like keys.
std::string HeaderKey(std::string_view header) {
  // Only these characters become a letter; the bytes of any other non-ASCII one are skipped.
  // "Né(e) le" gives "neele" and "N° licence" gives "nolicence", both of which are keys in
  // kAliases.
  static const std::pair<const char*, char> kFolds[] = {
      {"à", 'a'}, {"â", 'a'}, {"ä", 'a'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'}, {"î", 'i'}, {"ï", 'i'},
      {"ô", 'o'}, {"ö", 'o'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"ç", 'c'}, {"À", 'a'}, {"Â", 'a'}, {"É", 'e'},
      {"È", 'e'}, {"Ê", 'e'}, {"Ë", 'e'}, {"Î", 'i'}, {"Ï", 'i'}, {"Ô", 'o'}, {"Ù", 'u'}, {"Û", 'u'}, {"Ç", 'c'},
      {"°", 'o'}, {"º", 'o'}};
  std::string key;
  for (size_t i = 0; i < header.size();) {
    const char ch = header[i];
    if ((ch >= 'a' && ch <= 'z') || platform::IsAsciiDigit(ch)) {
      key += ch;
      ++i;
      continue;
    }
    if (ch >= 'A' && ch <= 'Z') {
      key += static_cast<char>(ch - 'A' + 'a');
      ++i;
      continue;
    }
    bool folded = false;
    for (const auto& [utf8, letter] : kFolds) {
      // The length in bytes, since an accented letter takes two in UTF-8 and the index has to step
      // over both.
      const size_t n = std::char_traits<char>::length(utf8);
      if (header.substr(i, n) == utf8) {
        key += letter;
        i += n;
        folded = true;
        break;
      }
    }
    if (!folded) ++i;
  }
  return key;
}

// `key` must be written as HeaderKey returns it (lower case, no accents, blanks or signs), or no
// heading can match it.
struct Alias {
  const char* key;
  const char* field;
};

// GuessField searches from the top and takes the first match, so a key listed twice would only
// count at its first place. Several keys may lead to one field; CheckMapping then refuses two
// columns mapped to the same one.
const Alias kAliases[] = {
    {"nom", "NOM"}, {"nomdefamille", "NOM"}, {"nomdusage", "NOM"}, {"surname", "NOM"}, {"lastname", "NOM"},
    {"name", "NOM"}, {"prenom", "PRENOM"}, {"prenoms", "PRENOM"}, {"firstname", "PRENOM"},
    {"datedenaissance", "NAISSANCE"}, {"datenaissance", "NAISSANCE"}, {"naissance", "NAISSANCE"},
    {"nele", "NAISSANCE"}, {"neele", "NAISSANCE"}, {"nee", "NAISSANCE"}, {"ddn", "NAISSANCE"},
    {"birthdate", "NAISSANCE"}, {"dateofbirth", "NAISSANCE"}, {"nationalite", "NATION"}, {"nation", "NATION"},
    {"profession", "PROFESSION"}, {"metier", "PROFESSION"}, {"taille", "TAILLE"}, {"poids", "POIDS"},
    {"adresse", "ADRESSE"}, {"adressepostale", "ADRESSE"}, {"rue", "ADRESSE"}, {"address", "ADRESSE"},
    {"codepostal", "CODE"}, {"cp", "CODE"}, {"code", "CODE"}, {"postalcode", "CODE"}, {"zip", "CODE"},
    {"ville", "VILLE"}, {"commune", "VILLE"}, {"localite", "VILLE"}, {"city", "VILLE"},
    {"telephone", "PHONE"}, {"tel", "PHONE"}, {"portable", "PHONE"}, {"mobile", "PHONE"},
    {"telportable", "PHONE"}, {"telephoneportable", "PHONE"}, {"phone", "PHONE"}, {"numerodetelephone", "PHONE"},
    {"fax", "FAX"}, {"email", "MAIL"}, {"mail", "MAIL"}, {"courriel", "MAIL"}, {"adressemail", "MAIL"},
    {"adresseemail", "MAIL"}, {"adresseelectronique", "MAIL"}, {"mel", "MAIL"}, {"sexe", "SEXE"},
    {"genre", "SEXE"}, {"categorie", "CATEGORIE"}, {"ceinture", "CEINTURES"}, {"ceintures", "CEINTURES"},
    {"grade", "CEINTURES"}, {"saison", "SAISON"}, {"pratique", "PRATIQUE"}, {"discipline", "PRATIQUE"},
    {"licence", "NUMERO"}, {"numerodelicence", "NUMERO"}, {"nolicence", "NUMERO"}, {"numlicence", "NUMERO"},
    {"numero", "NUMERO"}, {"contacts", "CONTACTS"}, {"contact", "CONTACTS"}, {"personneaprevenir", "CONTACTS"},
    {"resultats", "RESULTATS"},
};

// Two capital digits a byte, so "Li" gives "4C69". The result has no blank, "=" or line break,
// which lets ReadJournal split a journal line into words whatever the value holds.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The strict reverse of Hex: an odd length, a lower-case digit or any other character gives
// nullopt, which ReadJournal reports as a damaged value. An empty text gives an empty value.
std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

bool AllDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), platform::IsAsciiDigit); }

int Number(std::string_view digits) {
  int n = 0;
  for (char ch : digits) n = n * 10 + (ch - '0');
  return n;
}

// A date as people type it: d/m/yyyy, d-m-yyyy, d.m.yyyy, yyyy-mm-dd, yyyy/mm/dd, and the
// same with a two-digit year (a year after this one's two digits is of the last century).
std::optional<platform::Date> ParseLooseDate(std::string_view text) {
  std::vector<std::string_view> parts;
  char separator = 0;
  size_t from = 0;
  // Runs one step past the end so that the last part is pushed too; there is no separator after
  // it.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && platform::IsAsciiDigit(text[i])) continue;
    if (i < text.size()) {
      const char ch = text[i];
      if (ch != '/' && ch != '-' && ch != '.') return std::nullopt;
      // The separator must be the same throughout: 14/03-2012 is refused.
      if (separator && ch != separator) return std::nullopt;
      separator = ch;
    }
    parts.push_back(text.substr(from, i - from));
    from = i + 1;
  }
  if (parts.size() != 3) {
    // "20120314" as some exports write it.
    if (parts.size() == 1 && parts[0].size() == 8) {
      // Reordered as day, month, year, so the branch below for a leading day reads it: "20120314"
      // becomes 14, 03, 2012.
      parts = {parts[0].substr(6, 2), parts[0].substr(4, 2), parts[0].substr(0, 4)};
    } else {
      return std::nullopt;
    }
  }
  // Two separators in a row, or one at either end, leave an empty part, which AllDigits refuses.
  for (std::string_view p : parts)
    if (!AllDigits(p)) return std::nullopt;
  int day, month, year;
  // Four digits in front mean the year comes first; otherwise the day does. A month-first date is
  // therefore read as day-first, or refused when its second number is above 12.
  if (parts[0].size() == 4) {
    year = Number(parts[0]);
    month = Number(parts[1]);
    day = Number(parts[2]);
    if (parts[1].size() > 2 || parts[2].size() > 2) return std::nullopt;
  } else {
    if (parts[0].size() > 2 || parts[1].size() > 2 || (parts[2].size() != 2 && parts[2].size() != 4)) return std::nullopt;
    day = Number(parts[0]);
    month = Number(parts[1]);
    year = Number(parts[2]);
    if (parts[2].size() == 2) {
      const int thisYear = platform::DecodeDate(platform::Today()).year;
      // With 2026 as the current year, "26" stays 2026 while "27" becomes 2027, is later than this
      // year and falls back to 1927.
      year += 2000;
      if (year > thisYear) year -= 100;
    }
  }
  if (year < 1800 || !platform::IsValidDate(year, month, day)) return std::nullopt;
  return platform::Date{year, month, day};
}

std::string TwoDigits(int n) { return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

// Always ten characters with leading zeros, so 5 March 1987 gives "05/03/1987". Yyyymmdd cuts the
// parts out by position and relies on this.
std::string ProgramDate(const platform::Date& d) {
  return TwoDigits(d.day) + "/" + TwoDigits(d.month) + "/" + TwoDigits(d.year / 100) + TwoDigits(d.year % 100);
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  // Counts the bytes that start a character; UTF-8 continuation bytes have 10 as their top two
  // bits.
  for (unsigned char b : s) n += (b & 0xC0) != 0x80;
  return n;
}

std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The first byte gives the length of the sequence. The text is taken to be valid UTF-8; the
    // loop below only guards against reading past its end.
    const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < len && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += len;
  }
  return out;
}

// The member table's fields as the import sees them.
struct FieldFacts {
  // The table's own type letter. Value treats D as a date, N and F as numbers, C as text of
  // limited width and M as a memo.
  char letter;
  int width;
  int decimals;
};

// Turns the cells of a row into the form the journal and SetValues use: dates as dd/mm/yyyy,
// numbers with a decimal comma, texts in ANSI bytes. PlanImport makes one from the open table and
// calls Value for each filled cell. A refusal goes into the row's `why`, while a change that does
// not stop the import is added to its `notes`.
class RowChecker {
 public:
  // A table whose code page is not installed here is handled with the ANSI one. The field facts
  // are copied, so the checker does not go back to the table later.
  RowChecker(const dbf::DbfFile& table) : codePage_(platform::IsCodePageInstalled(table.UseCodePage()) ? table.UseCodePage() : platform::kAnsiCodePage) {
    for (const dbf::DbfFieldDef& def : table.FieldDefs()) fields_[def.FieldName()] = {def.NativeFieldType(), def.Size(), def.Precision()};
  }

  // The row's value for `field` in the program's form, or a refusal in `why`.
  std::optional<std::string> Value(const std::string& field, std::string text, ImportRow& row) {
    auto it = fields_.find(field);
    if (it == fields_.end()) {
      row.why = field + " ?";
      return std::nullopt;
    }
    const FieldFacts& f = it->second;
    text = platform::Trim(text);
    if (f.letter == 'D') {
      const std::optional<platform::Date> date = ParseLooseDate(text);
      if (!date) {
        row.why = Fill(import_texts::kNotADate, {field, text});
        return std::nullopt;
      }
      return ProgramDate(*date);
    }
    if (f.letter == 'N' || f.letter == 'F') {
      std::string number = text;
      // Units and blanks people leave in: "72,5 kg", "1 250 €", "45.5".
      while (!number.empty() && !platform::IsAsciiDigit(number.back())) number.pop_back();
      number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
      std::replace(number.begin(), number.end(), '.', ',');
      const std::optional<double> value = platform::ParseFloat(number);
      if (!value) {
        row.why = Fill(import_texts::kNotANumber, {field, text});
        return std::nullopt;
      }
      // The width is tested on the text with its decimals: 1250 in a field of width 5 with 1
      // decimal needs six characters and is refused. A number is never cut short, unlike a text.
      const std::string shown = platform::FormatFixedPoint(*value, f.decimals);
      if (static_cast<int>(shown.size()) > f.width) {
        row.why = Fill(import_texts::kNumberTooLarge, {field, text});
        return std::nullopt;
      }
      std::string program = shown;
      std::replace(program.begin(), program.end(), '.', ',');
      return program;
    }
    // Text: what the table's code page lacks takes its stand-in, each one noted.
    if (field == "CODE" && text.size() == 4 && AllDigits(text)) {
      row.notes.push_back(Fill(import_texts::kPostalCodeCompleted, {field, text, "0" + text}));
      text = "0" + text;
    }
    // A number is rewritten only when it is too long for the field; one that fits keeps its blanks
    // or dots.
    if ((field == "PHONE" || field == "FAX") && Utf8Length(text) > static_cast<size_t>(f.width)) {
      std::string tidy;
      for (char ch : text)
        if (ch != ' ' && ch != '.' && ch != '-' && ch != '/') tidy += ch;
      // "+33 6 12 34 56 78" has become "+33612345678" here and ends as "0612345678". A text that
      // still holds anything but digits is left as typed.
      if (tidy.rfind("+33", 0) == 0) tidy = "0" + tidy.substr(3);
      if (tidy != text && AllDigits(tidy)) {
        row.notes.push_back(Fill(import_texts::kPhoneTidied, {field, text, tidy}));
        text = tidy;
      }
    }
    // Comes after the tidying, so it sees the shortened number as well: "612345678" gives
    // "0612345678".
    if ((field == "PHONE" || field == "FAX") && text.size() == 9 && AllDigits(text) && text[0] != '0') {
      row.notes.push_back(Fill(import_texts::kPostalCodeCompleted, {field, text, "0" + text}));
      text = "0" + text;
    }
    // A text field holds one line: a break in it (a quoted cell of a CSV) becomes a blank. A
    // memo keeps its lines, with the CR LF the program's memos hold.
    if (f.letter == 'C' && text.find_first_of("\r\n") != std::string::npos) {
      std::string line;
      // A CR LF pair gives one blank, not two, because a break adds none after a blank: "12 rue
      // X", CR LF, "Bât. B" becomes "12 rue X Bât. B".
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') line += text[i];
        else if (line.empty() || line.back() != ' ') line += ' ';
      }
      row.notes.push_back(Fill(import_texts::kLineBreak, {field}));
      text = line;
    } else if (f.letter == 'M') {
      std::string lines;
      for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a pair is skipped and its LF writes both, so a pair, a lone CR and a lone LF
        // each give exactly one CR LF.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') lines += "\r\n";
        else lines += text[i];
      }
      text = lines;
    }
    // The text has to exist in both code pages: the plan and the journal hold it in ANSI, and the
    // table stores it in its own.
    const platform::FittedText fitted = platform::IsCodePageInstalled(codePage_)
                                            ? platform::FitTextToCodePages(text, {platform::kAnsiCodePage, codePage_})
                                            : platform::FitTextToCodePages(text, {platform::kAnsiCodePage});
    if (!fitted.ok()) {
      row.why = Fill(import_texts::kNoPlaceForCharacter,
                     {field, platform::Utf8Of(fitted.refused), platform::CodePointName(fitted.refused)});
      return std::nullopt;
    }
    if (fitted.text != text) {
      // The whole text was fitted at once, so each character is now fitted alone to find which
      // ones changed. The set keeps a character that occurs several times from being noted twice.
      std::set<char32_t> noted;
      for (char32_t c : CodePoints(text)) {
        if (noted.count(c)) continue;
        const std::string one = platform::Utf8Of(c);
        const platform::FittedText alone = platform::FitTextToCodePages(one, {platform::kAnsiCodePage, codePage_});
        if (alone.ok() && alone.text != one) {
          noted.insert(c);
          row.notes.push_back(Fill(import_texts::kStandIn, {field, one, alone.text}));
        }
      }
    }
    std::string ansi = platform::FromUtf8(platform::kAnsiCodePage, fitted.text);
    // Measured after the conversion, since the field's width counts bytes of the table and not
    // UTF-8 bytes. The note is written before the cut, so it gives the full length; blanks left at
    // the cut are removed. Memos have no such limit.
    if (f.letter == 'C' && ansi.size() > static_cast<size_t>(f.width)) {
      row.notes.push_back(Fill(import_texts::kTooLong, {field, std::to_string(ansi.size()), std::to_string(f.width)}));
      ansi.resize(static_cast<size_t>(f.width));
      while (!ansi.empty() && ansi.back() == ' ') ansi.pop_back();
    }
    return ansi;
  }

 private:
  int codePage_;
  std::map<std::string, FieldFacts> fields_;
};

// The duplicate key: surname and first name in upper case, birth yyyymmdd (ANSI).
std::string DuplicateKey(std::string_view surname, std::string_view firstName, std::string_view birth) {
  // The 0x1F between the parts keeps "AB" + "C" apart from "A" + "BC". Rows and table records both
  // go through this function, so a change here affects the two sides alike.
  return platform::AnsiUpperCase(platform::Trim(surname)) + '\x1F' + platform::AnsiUpperCase(platform::Trim(firstName)) +
         '\x1F' + std::string(birth);
}

// dd/MM/yyyy as yyyymmdd; "" for no date.
std::string Yyyymmdd(std::string_view date) {
  if (date.size() != 10) return "";
  return std::string(date.substr(6, 4)) + std::string(date.substr(3, 2)) + std::string(date.substr(0, 2));
}

// Returns nullptr when the row has no value for the field, which is how an empty cell appears. The
// pointer goes into the row and lasts only while its values are not changed.
const std::string* ValueOf(const ImportRow& row, std::string_view field) {
  for (const auto& [name, value] : row.values)
    if (name == field) return &value;
  return nullptr;
}

std::string RowKey(const ImportRow& row) {
  const std::string* surname = ValueOf(row, "NOM");
  const std::string* firstName = ValueOf(row, "PRENOM");
  const std::string* birth = ValueOf(row, "NAISSANCE");
  // A missing first name or birth date counts as "". Two rows with only the same surname are
  // therefore duplicates of each other.
  return DuplicateKey(surname ? *surname : "", firstName ? *firstName : "", birth ? Yyyymmdd(*birth) : "");
}

// --- The journal ---

std::string JournalText(const ImportPlan& plan, int32_t records) {
  std::ostringstream out;
  out << kJournalHeading << "\nrecords " << records << "\n";
  for (const ImportRow& row : plan.rows) {
    // A duplicate added on purpose is written as a plain C row, so it comes back from the journal
    // as kCreated. Writing it is the same, and FindStored then looks for it like any other created
    // row.
    if (row.outcome == RowOutcome::kCreated || row.outcome == RowOutcome::kDuplicateAdded) out << "C " << row.index << " " << row.line;
    else if (row.outcome == RowOutcome::kUpdated) out << "U " << row.index << " " << row.line << " " << row.member;
    else continue;
    for (const auto& [field, value] : row.values) out << " " << field << "=" << Hex(value);
    out << "\n";
  }
  out << "end\n";
  return out.str();
}

[[noreturn]] void BadJournal(const fs::path& path, const std::string& what) {
  throw ClubError(path.string() + " " + what + ": it is not an import journal that can be completed; if no import "
                  "is under way, look at the members it may have added (tatamix-admin dump), then remove it");
}

struct Journal {
  // The table's record count before the first write: what the import appended lies after it, which
  // is where FindStored searches.
  int32_t records = 0;
  ImportPlan plan;
};

bool ParseInt(const std::string& word, int64_t& n) {
  // Twelve digits at most keep the sum within 64 bits. Callers that store an int32_t test their
  // own upper bound afterwards.
  if (!AllDigits(word) || word.size() > 12) return false;
  n = 0;
  for (char ch : word) n = n * 10 + (ch - '0');
  return true;
}

Journal ReadJournal(const fs::path& path) {
  std::string text;
  try {
    platform::File file = platform::File::Open(path, platform::Access::ReadOnly, platform::Share::DenyNone);
    const uint64_t size = file.Size();
    // Tested before the buffer is sized, so a damaged or foreign file cannot make the program ask
    // for an enormous amount of memory.
    if (size > (256u << 20)) BadJournal(path, "is far too large");
    text.resize(static_cast<size_t>(size));
    if (file.ReadAt(text.data(), text.size(), 0) != text.size()) BadJournal(path, "cannot be read whole");
  } catch (const platform::FileError& e) {
    throw ClubError(path.string() + ": " + e.what());
  }
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kJournalHeading) BadJournal(path, "does not start as an import journal");
  Journal j;
  bool ended = false, counted = false;
  std::set<std::string> known;
  // Field names are checked against the schema while reading, so an unknown one is reported before
  // anything is written.
  for (const members::MemberField& f : members::MemberFields()) known.insert(std::string(f.name));
  while (std::getline(in, line)) {
    if (ended) BadJournal(path, "has text after its end");
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    int64_t n = 0;
    if (kind == "end") {
      // The end line is written last, so its presence shows that the journal is complete; anything
      // after it is refused.
      ended = true;
    } else if (kind == "records") {
      std::string word;
      if (!(words >> word) || !ParseInt(word, n) || n > 0x7FFFFFFF) BadJournal(path, "has a bad records line");
      j.records = static_cast<int32_t>(n);
      counted = true;
    } else if (kind == "C" || kind == "U") {
      ImportRow row;
      row.outcome = kind == "C" ? RowOutcome::kCreated : RowOutcome::kUpdated;
      std::string word;
      if (!(words >> word) || !ParseInt(word, n) || n > 0x7FFFFFFF) BadJournal(path, "has a bad row number");
      row.index = static_cast<int>(n);
      if (!(words >> word) || !ParseInt(word, n)) BadJournal(path, "has a bad line number");
      row.line = n;
      if (kind == "U") {
        if (!(words >> word) || !ParseInt(word, n) || n < 1 || n > 0x7FFFFFFF) BadJournal(path, "has a bad record number");
        row.member = static_cast<int32_t>(n);
      }
      while (words >> word) {
        // Split at the first "="; the value is hexadecimal and cannot hold another. Nothing after
        // the sign gives an empty value.
        const size_t eq = word.find('=');
        if (eq == std::string::npos || !known.count(word.substr(0, eq))) BadJournal(path, "names an unknown field");
        const std::optional<std::string> value = Unhex(word.substr(eq + 1));
        if (!value) BadJournal(path, "has a damaged value");
        row.values.emplace_back(word.substr(0, eq), *value);
      }
      j.plan.rows.push_back(std::move(row));
    } else {
      BadJournal(path, "has an unknown line");
    }
  }
  if (!ended) BadJournal(path, "is cut short (no end line)");
  if (!counted) BadJournal(path, "lacks its record count");
  return j;
}

void PutJournal(const fs::path& folder, const std::string& text) {
  const fs::path path = ImportJournalPath(folder);
  bool placed = false;
  try {
    placed = PlaceJournal(path, text);
  } catch (const platform::FileError& e) {
    throw ClubError(path.string() + " cannot be written (" + e.what() + "); nothing was imported; free some space and try again");
  }
  // PlaceJournal returns false when a journal already exists. This catches another workstation
  // that began after RunImport looked for one, and no row has been written at this point.
  if (!placed)
    throw ClubError(path.string() + " appeared meanwhile: another workstation is importing members; wait for it, "
                    "then check the import again");
}

// Sets `row`'s values on the view's current record (in edit or insert state).
void SetValues(dbf::DbfDataset& view, const ImportRow& row) {
  // The table behind the view is asked for each field's type letter, because the values are texts
  // and have to be converted in the way RowChecker wrote them.
  dbf::DbfFile& table = *view.GetDbfFile();
  for (const auto& [name, value] : row.values) {
    data::Field& field = view.FieldByName(name);
    const int index = table.FieldIndex(name);
    const char letter = index >= 0 ? table.FieldDefs()[index].NativeFieldType() : 'C';
    // An empty value clears the field, whatever its type, instead of being parsed as a date or a
    // number.
    if (value.empty()) {
      field.Clear();
    } else if (letter == 'D') {
      const std::optional<double> date = platform::ParseDate(value);
      if (!date) throw ClubError("the value " + value + " of " + name + " is no date");
      field.SetAsDateTime(data::DateTime{*date});
    } else if (letter == 'N' || letter == 'F') {
      // RowChecker wrote the number with a decimal comma and ParseFloat reads that form. For an
      // integer field the cast drops any decimals.
      const std::optional<double> number = platform::ParseFloat(value);
      if (!number) throw ClubError("the value " + value + " of " + name + " is no number");
      if (platform::IsIntegerType(field.DataType()))
        field.SetAsInteger(static_cast<int64_t>(*number));
      else
        field.SetAsFloat(*number);
    } else {
      field.SetAsString(value);
    }
  }
}

// Marks the created rows of `plan` the table holds after record `records`, in order.
void FindStored(const fs::path& folder, int32_t records, ImportPlan& plan) {
  MemberTable table(folder, false);
  const std::vector<MemberFacts> facts = table.ReadAll();
  // With 120 records before the import the search begins at index 121, so an older member with the
  // same name cannot pass for an imported one.
  size_t next = static_cast<size_t>(records) + 1;
  for (ImportRow& row : plan.rows) {
    // Updated rows are not looked for: WriteRows writes them again, which puts the same values in
    // the same record and does no harm.
    if (row.outcome != RowOutcome::kCreated) continue;
    const std::string key = RowKey(row);
    for (size_t n = next; n < facts.size(); ++n) {
      const MemberFacts& m = facts[n];
      if (!m.live) continue;
      const std::string found = DuplicateKey(table.ToAnsi(m.fingerprint.surname), table.ToAnsi(m.fingerprint.firstName),
                                             m.fingerprint.birth);
      // A record that does not match is passed over, since another program may have added members
      // in between. When no record matches, `next` stays where it was and the row is left to be
      // written.
      if (found != key) continue;
      row.stored = true;
      row.member = m.recNo;
      // The next row is searched after this record, so two rows with the same key are matched to
      // two records and not both to the first. It works because rows are appended in plan order.
      next = n + 1;
      break;
    }
  }
}

void WriteRows(const fs::path& folder, ImportPlan& plan, const std::function<void(int, int)>& progress) {
  // Writes the rows of a plan whose journal is already in place, for RunImport and ResumeImport
  // alike. It takes the lock, opens the view, writes each row not yet stored, and removes the
  // journal last. Any failure on the way leaves the journal there for the next run.
  const fs::path journalPath = ImportJournalPath(folder);
  platform::File journal;
  try {
    journal = platform::File::Open(journalPath, platform::Access::ReadOnly, platform::Share::DenyNone);
  } catch (const platform::FileError& e) {
    throw ClubError(journalPath.string() + ": " + e.what());
  }
  // Held while `journal` stays open, so two workstations cannot write the same journal's rows at
  // the same time.
  if (journal.Lock(kRunningLock, 1) != platform::LockResult::Ok)
    throw ClubError("an import of members is under way on another workstation; wait for it to finish");

  dbf::DbfDataset view;
  members::ConfigureMemberView(view, folder);
  try {
    view.Open();
  } catch (const std::exception& e) {
    throw ClubError((folder / members::kMemberTableFile).string() + ": " + e.what() + "; run tatamix-admin check");
  }
  const int total = plan.Writes();
  int done = 0, stored = 0;
  // Rows an earlier run had stored count from the start, so the number in the error message covers
  // both runs.
  for (const ImportRow& row : plan.rows) stored += row.stored;
  try {
    for (ImportRow& row : plan.rows) {
      const bool creates = row.outcome == RowOutcome::kCreated || row.outcome == RowOutcome::kDuplicateAdded;
      if (!creates && row.outcome != RowOutcome::kUpdated) continue;
      // Called before every fiftieth row, and rows already stored count as done: 120 writes give
      // calls at 0, 50 and 100, then the last one at 120 after the view is closed.
      if (progress && done % 50 == 0) progress(done, total);
      ++done;
      if (row.stored) continue;
      if (creates) {
        // Each row is posted on its own, so a stop between two rows leaves whole records that
        // FindStored can recognise.
        view.Append();
        SetValues(view, row);
        view.Post();
        // Read after Post, so the plan tells the caller which record the new member got.
        row.member = view.PhysicalRecNo();
      } else {
        view.GotoBookmark(data::Bookmark(row.member));
        // The record number was found when the plan was made. If the view does not land on it, the
        // import stops before it can change another member.
        if (view.PhysicalRecNo() != row.member)
          throw ClubError("member record " + std::to_string(row.member) + " is gone; the table was changed meanwhile");
        view.Edit();
        SetValues(view, row);
        view.Post();
      }
      // Set only after Post has returned, so the plan never calls a row stored when its write
      // failed.
      row.stored = true;
      ++stored;
    }
  } catch (const std::exception& e) {
    try {
      // Drops a half-filled record. An error from Cancel itself is swallowed so that the message
      // below still gives the first cause.
      if (view.State() != data::DataSetState::Browse) view.Cancel();
    } catch (...) {
    }
    throw ClubError(std::string(e.what()) + "; the import stopped with " + std::to_string(stored) + " of " +
                    std::to_string(total) + " rows stored: run it again to complete it (" + journalPath.string() + ")");
  }
  view.Close();
  if (progress) progress(total, total);
  journal.Close();
  try {
    // The journal goes only after all rows are posted and the view is closed. A stop before this
    // point leaves it, and the next run finds the created rows and rewrites just the updates.
    // Syncing the folder makes the removal last.
    platform::DeleteFile(journalPath);
    platform::SyncPath(folder);
  } catch (const platform::FileError& e) {
    throw ClubError("every row is stored, but " + journalPath.string() + " cannot be removed (" + e.what() +
                    "); remove it by hand");
  }
}

}  // namespace

fs::path ImportJournalPath(const fs::path& folder) { return folder / kJournalFile; }

std::string GuessField(std::string_view header) {
  // The field's own name is tried first, then the aliases: "Prénom :" gives the key "prenom" and
  // so PRENOM. The photo field is not proposed, since CheckMapping would refuse it.
  const std::string trimmed = platform::Trim(header);
  if (const members::MemberField* f = members::FindMemberField(trimmed))
    if (f->kind != members::FieldKind::kBlob) return std::string(f->name);
  const std::string key = HeaderKey(header);
  for (const Alias& a : kAliases)
    if (key == a.key) return a.field;
  // The same empty text that CheckMapping and PlanImport take as a column to ignore.
  return "";
}

const char* OutcomeWord(RowOutcome outcome) {
  switch (outcome) {
    case RowOutcome::kCreated: return "created";
    case RowOutcome::kUpdated: return "updated";
    case RowOutcome::kDuplicateSkipped: return "duplicate-skipped";
    case RowOutcome::kDuplicateAdded: return "duplicate-added";
    case RowOutcome::kRefused: return "refused";
    case RowOutcome::kEmpty: return "empty";
  }
  // Reached only by a value outside the enumeration. Without a default case, a compiler can warn
  // when a new outcome has no word here.
  return "";
}

const char* OutcomeText(RowOutcome outcome) {
  switch (outcome) {
    case RowOutcome::kCreated: return import_texts::kCreated;
    case RowOutcome::kUpdated: return import_texts::kUpdated;
    case RowOutcome::kDuplicateSkipped: return import_texts::kDuplicateSkipped;
    case RowOutcome::kDuplicateAdded: return import_texts::kDuplicateAdded;
    case RowOutcome::kRefused: return import_texts::kRefused;
    case RowOutcome::kEmpty: return import_texts::kEmpty;
  }
  return "";
}

int ImportPlan::Count(RowOutcome outcome) const {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const ImportRow& r) { return r.outcome == outcome; }));
}

int ImportPlan::Writes() const {
  // These are the outcomes that JournalText records and WriteRows writes. The three places have to
  // agree, or the progress total and the row count in the error message go wrong.
  return Count(RowOutcome::kCreated) + Count(RowOutcome::kDuplicateAdded) + Count(RowOutcome::kUpdated);
}

void CheckMapping(const std::vector<std::string>& fields) {
  std::set<std::string> seen;
  for (const std::string& field : fields) {
    // An unmapped column is skipped, so any number of columns can be ignored without counting as
    // two for one field.
    if (field.empty()) continue;
    const members::MemberField* f = members::FindMemberField(field);
    if (!f) throw ClubError("no member field " + field);
    if (f->kind == members::FieldKind::kBlob) throw ClubError(field + " (the photo) cannot be imported");
    if (!seen.insert(field).second) throw ClubError("two columns go to " + field);
  }
  // Each row needs a surname, so without this column the whole file would be refused row by row.
  if (!seen.count("NOM")) throw ClubError("no column goes to NOM (the surname)");
}

ImportPlan PlanImport(const fs::path& folder, const SheetData& sheet, const std::vector<std::string>& fields,
                      DuplicateChoice duplicates) {
  // Decides an outcome for each row and writes nothing. The mapping is checked first, then each
  // filled cell, and last the row's key is compared with the members in the table and with the
  // rows above it.
  CheckMapping(fields);
  MemberTable table(folder, false);
  RowChecker checker(table.File());
  std::map<std::string, int32_t> existing;
  for (const MemberFacts& m : table.ReadAll())
    if (m.live)
      existing.emplace(DuplicateKey(table.ToAnsi(m.fingerprint.surname), table.ToAnsi(m.fingerprint.firstName), m.fingerprint.birth),
                       m.recNo);
  std::map<std::string, int> above;  // rows of this file, by key
  ImportPlan plan;
  plan.fields = fields;
  plan.duplicates = duplicates;
  // Starts at 1 because row 0 holds the headings.
  for (size_t r = 1; r < sheet.rows.size(); ++r) {
    const std::vector<std::string>& cells = sheet.rows[r];
    ImportRow row;
    row.index = static_cast<int>(r);
    row.line = r < sheet.lines.size() ? sheet.lines[r] : static_cast<int64_t>(r + 1);
    bool any = false, refused = false;
    // Stops at the shorter of the two, so a row with fewer cells than there are columns is
    // accepted and the rest count as empty.
    for (size_t c = 0; c < fields.size() && c < cells.size(); ++c) {
      if (fields[c].empty() || platform::Trim(cells[c]).empty()) continue;
      any = true;
      // After a refusal the other cells are not checked, so `why` keeps the first reason.
      if (refused) continue;
      std::optional<std::string> value = checker.Value(fields[c], cells[c], row);
      if (!value) refused = true;
      else row.values.emplace_back(fields[c], std::move(*value));
    }
    if (!any) {
      row.outcome = RowOutcome::kEmpty;
    } else if (refused) {
      row.outcome = RowOutcome::kRefused;
    } else if (!ValueOf(row, "NOM")) {
      row.outcome = RowOutcome::kRefused;
      row.why = import_texts::kNoSurname;
    } else {
      const std::string key = RowKey(row);
      auto member = existing.find(key);
      auto earlier = above.find(key);
      // Example with the update choice and two rows for the member of record 12: the first updates
      // record 12, the second is left as a duplicate because a row above has the same key. With
      // the add choice both are appended.
      if (member == existing.end() && earlier == above.end()) {
        row.outcome = RowOutcome::kCreated;
      } else if (duplicates == DuplicateChoice::kAdd) {
        row.outcome = RowOutcome::kDuplicateAdded;
      } else if (member != existing.end() && duplicates == DuplicateChoice::kUpdate && earlier == above.end()) {
        row.outcome = RowOutcome::kUpdated;
        row.member = member->second;
      } else {
        // Also reached under the update choice when only a row above matches, since there is no
        // record yet to update.
        row.outcome = RowOutcome::kDuplicateSkipped;
        if (member != existing.end()) row.member = member->second;
      }
      if (row.outcome != RowOutcome::kCreated)
        row.why = member != existing.end() ? Fill(import_texts::kDuplicateOf, {std::to_string(member->second)})
                                           : Fill(import_texts::kDuplicateAbove, {std::to_string(sheet.lines[static_cast<size_t>(earlier->second)])});
      // Keeps the first row with the key, so a third row for the same person also refers to the
      // first. Refused and empty rows are not entered and cannot make a later row a duplicate.
      above.emplace(key, static_cast<int>(r));
    }
    plan.rows.push_back(std::move(row));
  }
  return plan;
}

std::optional<ImportPlan> PendingImport(const fs::path& folder) {
  const fs::path path = ImportJournalPath(folder);
  // No journal means that no import is pending; a journal that cannot be read is an error and not
  // nullopt.
  if (!platform::FileExists(path)) return std::nullopt;
  Journal j = ReadJournal(path);
  {
    // A table emptied or restored since is not the one the journal was written for.
    MemberTable table(folder, false);
    // Appending never lowers the record count, so fewer records than before the import mean
    // another table, and FindStored would search in the wrong place.
    if (table.File().RecordCount() < j.records)
      throw ClubError(path.string() + " was left by an import into a member table of " + std::to_string(j.records) +
                      " records; the table now holds fewer (emptied or restored since): look at its members "
                      "(tatamix-admin dump), then remove the journal and import again");
  }
  FindStored(folder, j.records, j.plan);
  // Copied now, before WriteRows sets `stored` on the rest, so the caller can still tell the rows
  // of the earlier run from those of this one.
  for (ImportRow& row : j.plan.rows) row.resumed = row.stored;
  return j.plan;
}

void RunImport(const fs::path& folder, ImportPlan& plan, const std::function<void(int, int)>& progress) {
  // Writing over the journal would lose the list of rows still to store, so the earlier import has
  // to be completed first through ResumeImport.
  if (platform::FileExists(ImportJournalPath(folder)))
    throw ClubError("an earlier import was interrupted (" + ImportJournalPath(folder).string() +
                    "); it is completed first: run the import again");
  // With nothing to write no journal is made, so none is left behind.
  if (plan.Writes() == 0) return;
  int32_t records = 0;
  {
    MemberTable table(folder, false);
    // Counted before the journal is placed and before any row is written; the block closes this
    // table before WriteRows opens its own view.
    records = table.File().RecordCount();
  }
  // The journal has to be on disk before the first row. In the other order, a stop in between
  // would leave members in the table with no record of which rows were still missing.
  PutJournal(folder, JournalText(plan, records));
  WriteRows(folder, plan, progress);
}

std::optional<ImportPlan> ResumeImport(const fs::path& folder, const std::function<void(int, int)>& progress) {
  std::optional<ImportPlan> plan = PendingImport(folder);
  if (!plan) return std::nullopt;
  // Rows found in the table are skipped and the others written. The plan returned holds only the
  // journal's rows, so it says nothing of those that were refused, empty or left as duplicates.
  WriteRows(folder, *plan, progress);
  return plan;
}

}  // namespace club

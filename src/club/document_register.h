// The papers of each season: Pieces.dbf (+ Pieces.mdx), one row per document a member handed
// in, Pratiques.dbf (+ .mdx), one row per member and season saying whether the member
// competes and in which disciplines, and the documents folder Pieces/ holding the scanned
// files under names the program chose. Fields (docs/CLUB_REGISTER.md):
//   Pieces.dbf: the member link, SAISON N(4) the season it is for, PIECE C(30) its kind,
//     DATEPIECE D the document's date, FICHIER C(60) the scan's name in Pieces/ (or blank),
//     NOTE C(254). Tags MEMBRE (STR(MEMBRE,10)+STR(SAISON,4)), SAISON (STR(SAISON,4)+STR(MEMBRE,10)).
//   Pratiques.dbf: the member link, SAISON N(4), COMPETITEU L, DISCIPLINE C(100) (comma
//     separated). Tag MEMBRE (STR(MEMBRE,10)+STR(SAISON,4)).
// A questionnaire's answers are never stored: its row only says the attestation was handed in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "club/companion_table.h"
#include "club/document_rules.h"
#include "club/member_link.h"

namespace club {

inline constexpr const char* kDocumentTableFile = "Pieces.dbf";
inline constexpr const char* kPracticeTableFile = "Pratiques.dbf";
inline constexpr const char* kDocumentFolder = "Pieces";
// The largest scanned file taken: a phone's photo of a page fits well under it.
inline constexpr uint64_t kScanLimit = 10u << 20;
const CompanionSchema& DocumentSchema();
const CompanionSchema& PracticeSchema();

struct DocumentRow {
  int32_t row = 0;     // record number in Pieces.dbf (0 before it is appended)
  int32_t member = 0;  // record number in Tatamix.dbf
  Fingerprint fingerprint;
  int season = 0;
  std::string kind;   // ASCII
  std::string date;   // "yyyymmdd"
  std::string file;   // the scan's name in Pieces/ ("" for none)
  std::string note;   // table bytes (code page 850)
};

struct PracticeRow {
  int32_t row = 0;
  int32_t member = 0;
  Fingerprint fingerprint;
  int season = 0;
  bool competitor = false;
  std::string disciplines;  // table bytes, comma separated
};

class DocumentRegister {
 public:
  // Opens Pieces.dbf of `folder`; `create` makes it when missing. Throws ClubError.
  DocumentRegister(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);

  CompanionTable& Table() { return *table_; }
  std::vector<DocumentRow> Rows();
  DocumentRow Decode(int32_t recNo, const uint8_t* record) const;
  void Encode(const DocumentRow& row, uint8_t* record) const;
  void Append(DocumentRow& row);

 private:
  std::unique_ptr<CompanionTable> table_;
  struct Fields;
  std::shared_ptr<const Fields> fields_;
};

class PracticeRegister {
 public:
  PracticeRegister(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);
  CompanionTable& Table() { return *table_; }
  std::vector<PracticeRow> Rows();
  PracticeRow Decode(int32_t recNo, const uint8_t* record) const;
  void Encode(const PracticeRow& row, uint8_t* record) const;

 private:
  std::unique_ptr<CompanionTable> table_;
  LinkColumns link_;
  int season_ = -1, competitor_ = -1, disciplines_ = -1;
};

// The scanned file refused: why, in English for the command line, and in French for the windows.
class ScanError : public ClubError {
 public:
  ScanError(const std::string& what, std::string french) : ClubError(what), french_(std::move(french)) {}
  const std::string& French() const { return french_; }

 private:
  std::string french_;
};

// Checks `source` as a scan to keep: a usable name (no backslash, no control character), a
// PDF, JPEG or PNG by its first bytes, at most kScanLimit bytes. Throws ScanError.
void CheckScan(const std::filesystem::path& source);
// The path of stored scan `name` in `folder`'s documents folder; ClubError when the name,
// read from the table, is not one the program gives (a path, "..").
std::filesystem::path ScanPath(const std::filesystem::path& folder, std::string_view name);

// Records `row` (row.member; the fingerprint taken from the record) in `folder`, the register
// made when missing, with `scan` (when not empty) copied into the documents folder under a
// name the program chooses (written aside, flushed, then put in place, never over a file).
// Under the member record's lock: the kind must be one of `rules`, the row is appended, and
// when it is for the season the member record holds, the " Dossiers" box of its kind is
// ticked (a box is never cleared: one ticked by hand stays). The same document (kind,
// season, date) recorded again is the row already there, its box ticked and the scan given
// attached when it had none: a recording stopped between its row and the box is completed
// and a retry adds nothing. Throws ScanError (nothing copied) or ClubError (the scan copied
// is removed again).
DocumentRow RecordDocument(const std::filesystem::path& folder, DocumentRow row, const DocumentRules& rules,
                           const std::filesystem::path& scan = {});
// Removes row `row` of member `member` (its scan too). Throws ClubError when the row is not
// that member's.
void DeleteDocument(const std::filesystem::path& folder, int32_t row, int32_t member);
// Sets whether member `member` competes in `season` and in which disciplines (UTF-8, comma
// separated), the table made when missing.
void SetPractice(const std::filesystem::path& folder, int32_t member, int season, bool competitor,
                 std::string_view disciplinesUtf8);

// The rows of member `facts` whose link holds, by season then date.
std::vector<DocumentRow> DocumentsOf(const std::vector<DocumentRow>& rows, const MemberFacts& facts);
// Rows whose link does not hold, whose kind is unknown to `rules` or whose scan is missing.
std::vector<std::string> CheckDocumentRows(const std::filesystem::path& folder, const std::vector<DocumentRow>& rows,
                                           const std::vector<MemberFacts>& members, const DocumentRules& rules,
                                           int codePage);
// Files of the documents folder that a backup copies ("Pieces/…" relative to the data folder).
std::vector<std::string> DocumentFiles(const std::filesystem::path& folder);
// Removes every scan of the documents folder (the register emptied with the member file).
void EmptyDocumentFolder(const std::filesystem::path& folder);

// The whole club read once, for the missing documents of a season.
struct ClubPapers {
  int codePage = 0;
  std::vector<MemberFacts> members;  // by record number
  std::vector<std::vector<HeldDocument>> held;  // by record number
  std::vector<std::vector<DocumentRow>> rows;   // by record number
  std::vector<std::vector<PracticeRow>> practice;  // by record number
  std::vector<std::string> email;               // MAIL by record number, UTF-8
  std::vector<std::string> address;             // ADRESSE, CODE, VILLE by record number, UTF-8, one line each
};
ClubPapers ReadClubPapers(const std::filesystem::path& folder);

// What member `recNo` needs of the rules in `season`: the case the evaluation takes.
PaperCase CaseOf(const ClubPapers& club, int32_t recNo, int season);

// Each entry's `due` points into `rules`, which must outlive it.
struct MemberPapers {
  int32_t member = 0;
  bool minor = false, competitor = false;
  std::vector<PaperDue> due;
};
// The live members of `season` (the member record's season) with a document missing or
// expiring within `days` of `date`, in record order.
std::vector<MemberPapers> MissingPapers(const ClubPapers& club, const DocumentRules& rules, int season,
                                        std::string_view date, int days);

// The e-mail addresses of members `recNos` (MAIL), blanks around dropped, without the empty
// ones and without repeats (compared regardless of case), in the order first met.
std::vector<std::string> EmailsOf(const ClubPapers& club, const std::vector<int32_t>& recNos);
// "mailto:?bcc=a@x.fr,b@y.fr": a message to `emails` each hidden from the others, the
// addresses percent-encoded where a URL needs it.
std::string MailtoBcc(const std::vector<std::string>& emails);

// Today as "yyyymmdd" (local time).
std::string TodayYmd();

}  // namespace club

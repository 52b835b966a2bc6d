// Rows of the document and practice registers, the scans of the documents folder, and the
// recording of a document with the member record's box following it.
#include "club/document_register.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "club/grade_rules.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/regional.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// Keeps the rows for members' documents and season practice, stores the scans, and works out which
// papers are still due. Recording a document or a practice runs inside the member record's Update
// callback, so its lock makes workstations take turns. A row counts as a member's only when record
// number and fingerprint both match, since a number alone could point at someone else. For
// reading, ReadClubPapers loads the club into vectors indexed by record number, CaseOf draws one
// member's case from them, and MissingPapers applies the rules to each. EmailsOf and MailtoBcc
// turn chosen members into a mail link.
const CompanionSchema kDocumentSchema = {
    kDocumentTableFile,
    LinkedFields({
        {"SAISON", 'N', 4, 0, "the season the document is for (its first year)"},
        {"PIECE", 'C', 30, 0, "the kind of document, as the document rules name it"},
        {"DATEPIECE", 'D', 8, 0, "the date of the document"},
        {"FICHIER", 'C', 60, 0, "the scanned file's name in the documents folder Pieces (blank for none)"},
        {"NOTE", 'C', 254, 0, "note"},
    }),
    {
        {"MEMBRE", "STR(MEMBRE,10)+STR(SAISON,4)"},
        {"SAISON", "STR(SAISON,4)+STR(MEMBRE,10)"},
    },
    "FICHIER",
    kDocumentFolder,
};

// STR pads on the left, so the character key sorts as the numbers do: member 42 in 2024 gives
// eight blanks, then 422024. SetPractice looks for an existing row for the member and season
// before it adds one.
const CompanionSchema kPracticeSchema = {
    kPracticeTableFile,
    LinkedFields({
        {"SAISON", 'N', 4, 0, "the season (its first year)"},
        {"COMPETITEU", 'L', 1, 0, "the member competes that season"},
        {"DISCIPLINE", 'C', 100, 0, "the disciplines practised, comma separated"},
    }),
    {
        {"MEMBRE", "STR(MEMBRE,10)+STR(SAISON,4)"},
    },
};

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // An all-blank text leaves here, before npos could enter the length computed below.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

template <typename Row>
bool LinkHolds(const Row& row, const std::vector<MemberFacts>& members) {
  // The range is tested before members is indexed. The vector is indexed by record number, so its
  // size is one more than the highest number. A deleted member or a changed fingerprint breaks the
  // link even when the number is right.
  return row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
         members[row.member].recNo == row.member && members[row.member].live &&
         members[row.member].fingerprint == row.fingerprint;
}

// The kind of scan by its first bytes, as the extension it is stored with; "" for none.
const char* ScanExtension(const uint8_t* head, size_t size) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Each test checks the size before it reads, so a short or empty file falls through to "". The
  // stored extension follows the content: a PNG image named scan.pdf is kept as .png.
  if (size >= 5 && std::memcmp(head, "%PDF-", 5) == 0) return ".pdf";
  if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ".jpg";
  if (size >= 8 && std::memcmp(head, kPng, 8) == 0) return ".png";
  return "";
}

// Shifting by 20 divides by 1048576, so the text gives whole megabytes; 5242880 bytes would read
// "5".
std::string LimitText() { return std::to_string(kScanLimit >> 20); }

// Carries two texts, the English one with the path for the exception's message and the French one
// beside it. Being noreturn, it lets callers go on as if the condition held.
[[noreturn]] void RefuseScan(const fs::path& source, const std::string& why, const std::string& french) {
  throw ScanError(source.string() + ": " + why + "; nothing recorded", french);
}

// Copies `source` into `folder`/Pieces under a new name of the program's; returns the name.
std::string StoreScan(const fs::path& folder, const fs::path& source, const DocumentRow& row) {
  const fs::path documents = folder / kDocumentFolder;
  std::error_code ec;
  fs::create_directory(documents, ec);
  // An error is ignored when the folder is there after all, for example because another
  // workstation made it at the same moment.
  if (ec && !fs::is_directory(documents))
    throw ClubError(documents.string() + " cannot be made (" + ec.message() + "); nothing recorded");
  platform::File in;
  try {
    in = platform::File::Open(source, platform::Access::ReadOnly, platform::Share::DenyNone);
  } catch (const platform::FileError& e) {
    RefuseScan(source, std::string("cannot be read (") + e.what() + ")", "Le fichier ne peut pas être lu.");
  }
  std::vector<uint8_t> bytes;
  try {
    // Read again here, not trusted from the check: the file may have changed meanwhile.
    std::vector<uint8_t> chunk(1 << 16);
    for (;;) {
      // The offset is what has been gathered so far, so each read continues where the last one
      // ended, and a read of zero bytes means the end.
      const size_t got = in.ReadAt(chunk.data(), chunk.size(), bytes.size());
      if (got == 0) break;
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
      // Tested after each chunk, so a file that grows meanwhile is dropped within 65536 bytes of
      // passing the limit and is not read to its end.
      if (bytes.size() > kScanLimit)
        RefuseScan(source, "is over the limit of " + LimitText() + " MB",
                   "Le fichier dépasse la taille permise (" + LimitText() + " Mo).");
    }
  } catch (const platform::FileError& e) {
    RefuseScan(source, std::string("cannot be read (") + e.what() + ")", "Le fichier ne peut pas être lu.");
  }
  const char* extension = ScanExtension(bytes.data(), bytes.size());
  if (!*extension)
    RefuseScan(source, "is not a PDF, JPEG or PNG file", "Le fichier n'est ni un PDF ni une image (JPEG, PNG).");
  // For member 42 and season 2024 the name begins "42-2024-", followed by the kind and a counter.
  // RemoveLeftScans recognises a member's files by that leading number and dash, so the two must
  // change together.
  const std::string stem = std::to_string(row.member) + "-" + std::to_string(row.season) + "-" + row.kind + "-";
  for (int n = 1; n < 10000; ++n) {
    const std::string name = stem + std::to_string(n) + extension;
    // A quick way past numbers already used; PlaceNew has the last word. If the name is taken
    // between the two, PlaceNew says no and the loop tries the next number.
    if (platform::FileExists(documents / name)) continue;
    try {
      // Written aside first, so a scan cut short by a full disk does not appear under its final
      // name.
      platform::AsideFile aside(documents / name);
      aside.Stream().WriteAt(bytes.data(), bytes.size(), 0);
      if (aside.PlaceNew()) return name;
    } catch (const platform::FileError& e) {
      throw ClubError((documents / name).string() + " cannot be written (" + e.what() +
                      "); nothing recorded; free some space and try again");
    }
  }
  throw ClubError(documents.string() + " holds too many files of that name; nothing recorded");
}

// Used for clean-up, often while another error is on its way, so a failed deletion must not
// replace that error.
void RemoveQuietly(const fs::path& path) {
  try {
    platform::DeleteFile(path);
  } catch (const platform::FileError&) {  // a scan left behind is listed by the check
  }
}

// Removes the scans of member `recNo` that no row names: a recording ended between the scan
// and its row (a crash) left them. Called under the member record's lock, so no other
// workstation is recording for that member meanwhile.
void RemoveLeftScans(const fs::path& folder, int32_t recNo, const std::vector<DocumentRow>& rows) {
  // The dash after the number keeps member 4 from matching the files of member 42.
  const std::string prefix = std::string(kDocumentFolder) + "/" + std::to_string(recNo) + "-";
  for (const std::string& name : DocumentFiles(folder)) {
    if (name.rfind(prefix, 0) != 0) continue;
    // Removes the folder name and the slash after it, leaving the bare name that a row's file
    // column holds.
    const std::string file = name.substr(std::strlen(kDocumentFolder) + 1);
    // The fingerprint is not compared: a row with this member number protects its file even when
    // its link no longer holds.
    const bool named = std::any_of(rows.begin(), rows.end(),
                                   [&](const DocumentRow& r) { return r.member == recNo && r.file == file; });
    if (!named) RemoveQuietly(folder / name);
  }
}

// Dates are yyyymmdd text, so comparing strings orders them in time, with blank dates first. The
// row number settles the rest, which makes the order the same on every run.
bool Sooner(const DocumentRow& a, const DocumentRow& b) {
  if (a.season != b.season) return a.season < b.season;
  return a.date != b.date ? a.date < b.date : a.row < b.row;
}

}  // namespace

const CompanionSchema& DocumentSchema() { return kDocumentSchema; }
const CompanionSchema& PracticeSchema() { return kPracticeSchema; }

// Column positions of the open table, looked up once so that decoding a row needs no search by
// name.
struct DocumentRegister::Fields {
  LinkColumns link;
  int season, kind, date, file, note;
};

// The table must be opened before the columns are looked up, because Field answers from the map
// that opening fills. A table that fails its schema check throws here, so no half-ready register
// exists.
DocumentRegister::DocumentRegister(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kDocumentSchema, create, write)) {
  auto f = std::make_shared<Fields>();
  const CompanionTable& t = *table_;
  f->link = LinkColumns::Of(t);
  f->season = t.Field("SAISON");
  f->kind = t.Field("PIECE");
  f->date = t.Field("DATEPIECE");
  f->file = t.Field("FICHIER");
  f->note = t.Field("NOTE");
  fields_ = f;
}

bool DocumentRegister::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kDocumentSchema); }

DocumentRow DocumentRegister::Decode(int32_t recNo, const uint8_t* record) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  DocumentRow r;
  r.row = recNo;
  r.member = f.link.Member(t, record);
  r.fingerprint = f.link.Print(t, record);
  r.season = t.Whole(record, f.season);
  // Kind and file name lose blanks on both sides because they are compared with rule names and
  // names on disk; the note keeps its leading blanks.
  r.kind = Trimmed(t.Text(record, f.kind));
  r.date = t.Text(record, f.date);
  r.file = Trimmed(t.Text(record, f.file));
  r.note = t.Text(record, f.note);
  return r;
}

// Writes every column of the schema but not the deletion mark, so on an existing image the mark
// stays as it was. r.row is not stored: it is the record's place, not a column.
void DocumentRegister::Encode(const DocumentRow& r, uint8_t* record) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  f.link.Set(t, record, r.member, r.fingerprint);
  t.SetNumber(record, f.season, r.season);
  t.SetText(record, f.kind, r.kind);
  t.SetDate(record, f.date, r.date);
  t.SetText(record, f.file, r.file);
  t.SetText(record, f.note, r.note);
}

std::vector<DocumentRow> DocumentRegister::Rows() {
  std::vector<DocumentRow> rows;
  // The count includes deleted records, so it may reserve a little too much, but the vector does
  // not grow during the walk.
  rows.reserve(static_cast<size_t>(std::max(0, table_->Count())));
  table_->ForEach([&](int32_t recNo, const uint8_t* record) { rows.push_back(Decode(recNo, record)); });
  return rows;
}

void DocumentRegister::Append(DocumentRow& row) {
  std::vector<uint8_t> record = table_->NewRecord();
  Encode(row, record.data());
  // The caller's row learns its number, which a later Update or DeleteDocument needs.
  row.row = table_->Append(record);
}

PracticeRegister::PracticeRegister(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kPracticeSchema, create, write)) {
  link_ = LinkColumns::Of(*table_);
  season_ = table_->Field("SAISON");
  competitor_ = table_->Field("COMPETITEU");
  disciplines_ = table_->Field("DISCIPLINE");
}

bool PracticeRegister::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kPracticeSchema); }

PracticeRow PracticeRegister::Decode(int32_t recNo, const uint8_t* record) const {
  PracticeRow r;
  r.row = recNo;
  r.member = link_.Member(*table_, record);
  r.fingerprint = link_.Print(*table_, record);
  r.season = table_->Whole(record, season_);
  r.competitor = table_->Logical(record, competitor_);
  r.disciplines = Trimmed(table_->Text(record, disciplines_));
  return r;
}

void PracticeRegister::Encode(const PracticeRow& r, uint8_t* record) const {
  link_.Set(*table_, record, r.member, r.fingerprint);
  table_->SetNumber(record, season_, r.season);
  table_->SetLogical(record, competitor_, r.competitor);
  table_->SetText(record, disciplines_, r.disciplines);
}

std::vector<PracticeRow> PracticeRegister::Rows() {
  std::vector<PracticeRow> rows;
  table_->ForEach([&](int32_t recNo, const uint8_t* record) { rows.push_back(Decode(recNo, record)); });
  return rows;
}

// A first look without opening any table, so an unsuitable file is refused early with a clear
// message. StoreScan repeats the size and content tests on the bytes it really copies.
void CheckScan(const fs::path& source) {
  const std::string name = source.filename().string();
  // The cast matters for accented names: where char is signed, their bytes are negative and would
  // count as control characters.
  const bool control = std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos || control)
    RefuseScan(source, "is not a usable file name (a folder, a backslash or a control character in it)",
               "Ce nom de fichier n'est pas utilisable (dossier, barre oblique inverse ou caractère de contrôle).");
  std::error_code ec;
  // The overload with an error code answers false for a path that cannot be examined, so that case
  // too ends as a refusal and not as a filesystem exception.
  if (!fs::is_regular_file(source, ec))
    RefuseScan(source, "is not a file", "Ce n'est pas un fichier.");
  const uintmax_t size = fs::file_size(source, ec);
  if (ec) RefuseScan(source, "cannot be read (" + ec.message() + ")", "Le fichier ne peut pas être lu.");
  if (size > kScanLimit)
    RefuseScan(source, "is over the limit of " + LimitText() + " MB",
               "Le fichier dépasse la taille permise (" + LimitText() + " Mo).");
  // Eight bytes cover the longest signature ScanExtension compares. A shorter file gives a smaller
  // got, which is passed on as the size.
  uint8_t head[8] = {};
  size_t got = 0;
  try {
    platform::File in = platform::File::Open(source, platform::Access::ReadOnly, platform::Share::DenyNone);
    got = in.ReadAt(head, sizeof head, 0);
  } catch (const platform::FileError& e) {
    RefuseScan(source, std::string("cannot be read (") + e.what() + ")", "Le fichier ne peut pas être lu.");
  }
  if (!*ScanExtension(head, got))
    RefuseScan(source, "is not a PDF, JPEG or PNG file", "Le fichier n'est ni un PDF ni une image (JPEG, PNG).");
}

// The name comes from a table column, so it must be a single plain component: a slash or backslash
// could lead out of the documents folder. Names with a leading dot are refused here and passed
// over by DocumentFiles.
fs::path ScanPath(const fs::path& folder, std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '.' ||
      name.find_first_of("/\\") != std::string_view::npos)
    throw ClubError("\"" + std::string(name) + "\" in " + kDocumentTableFile +
                    " is not a name the program gives a scan; correct FICHIER");
  return folder / kDocumentFolder / std::string(name);
}

// Arguments and scan are checked before the member record is locked, so a bad request holds nobody
// up. Under the lock the order is scan, row, box: stopping at any point leaves something a
// repeated call can clear or complete.
DocumentRow RecordDocument(const fs::path& folder, DocumentRow row, const DocumentRules& rules, const fs::path& scan) {
  const DocumentRule* rule = rules.Find(row.kind);
  if (!rule) throw ClubError("\"" + row.kind + "\" is not a kind of document of the rules; nothing recorded");
  if (!IsDate(row.date)) throw ClubError("a document needs its date; nothing recorded");
  if (row.season < 1900 || row.season > 9998) throw ClubError("no such season; nothing recorded");
  if (!scan.empty()) CheckScan(scan);
  MemberTable members(folder, true);
  if (row.member < 1 || row.member > members.File().RecordCount())
    throw ClubError("no member record " + std::to_string(row.member) + " in " + members.File().FileName().string());
  const std::string again = "record the document again: it completes what was written";
  // Holds the name of a scan on disk that no row names yet. It is set as the scan is stored and
  // cleared once the row is written; the handler at the end deletes whatever it still names.
  std::string stored;
  try {
    // The member's record lock covers the rows read, the append and the box: two
    // workstations recording for one member take turns.
    members.Update(
        row.member,
        [&](uint8_t* record) {
          // Taken from the image read under the lock, so the row gets the fingerprint as it is now
          // and not as the caller last saw it.
          const MemberFacts facts = members.Facts(row.member, record);
          if (!facts.live)
            throw ClubError("member record " + std::to_string(row.member) + " is deleted; restore it first");
          row.fingerprint = facts.fingerprint;
          // The box is ticked only when the kind has one, the document is for the season in the
          // member record, and the box is not ticked already. A document for 2023 leaves a member
          // now in 2024 unchanged.
          const bool tick = rule->box >= 0 && row.season == facts.season && !facts.documents[rule->box];
          DocumentRegister reg(folder, true, true);
          const std::vector<DocumentRow> all = reg.Rows();
          // Runs before this call stores its own scan, which no row would name yet and which would
          // be removed with the others.
          RemoveLeftScans(folder, row.member, all);
          // The same document (kind, season, date) recorded again is the row already there: a
          // recording stopped between the row and the box (a crash, a full disk) is completed,
          // one repeated by a retry adds nothing, and a scan given now is attached to a row
          // that had none.
          bool done = false;
          for (const DocumentRow& other : DocumentsOf(all, facts))
            if (other.kind == row.kind && other.season == row.season && other.date == row.date) {
              // Takes over the stored row with its number, which Update needs below, so the caller
              // receives the row as it stands in the table.
              row = other;
              done = true;
              if (!scan.empty() && row.file.empty()) {
                row.file = stored = StoreScan(folder, scan, row);
                reg.Table().Update(row.row, [&](uint8_t* image) { reg.Encode(row, image); });
                // Cleared only after Update has returned: if it throws, the new scan is still
                // unnamed and the handler removes it.
                stored.clear();
              }
              break;
            }
          if (!done) {
            // The file is put in place before its row is added, so a crash in between leaves a
            // stray file and not a row pointing at nothing.
            if (!scan.empty()) row.file = stored = StoreScan(folder, scan, row);
            reg.Append(row);
            stored.clear();  // the row names it now
          }
          // The row is written by now. False tells the caller of this callback that the member
          // image was not altered.
          if (!tick) return false;
          members.SetText(record, kDocumentFields[rule->box], "Vrai");
          return true;
        },
        20000, again);
  } catch (...) {
    // An empty name would make this path the documents folder itself, hence the test.
    if (!stored.empty()) RemoveQuietly(folder / kDocumentFolder / stored);
    throw;
  }
  return row;
}

// The caller names the member as well as the row, so a stale or mistyped row number cannot delete
// another member's document.
void DeleteDocument(const fs::path& folder, int32_t rowNo, int32_t member) {
  DocumentRegister reg(folder, false, true);
  std::vector<uint8_t> record;
  // The tests run in this order on purpose: the number is in range before the read, and the read
  // has succeeded before the deletion mark is examined.
  if (rowNo < 1 || rowNo > reg.Table().Count() || !reg.Table().Read(rowNo, record) ||
      dbf::DbfFile::IsDeleted(record.data()))
    throw ClubError("no document row " + std::to_string(rowNo) + " in " + kDocumentTableFile);
  const DocumentRow row = reg.Decode(rowNo, record.data());
  if (row.member != member)
    throw ClubError("row " + std::to_string(rowNo) + " of " + kDocumentTableFile + " is not member " +
                    std::to_string(member) + "'s; nothing deleted");
  // The first byte of a dBase record is its deletion mark, and an asterisk means deleted. The
  // record keeps its place, so the numbers of the other rows do not shift.
  reg.Table().Update(rowNo, [](uint8_t* image) { image[0] = '*'; });
  // Done after the row is marked: a stop in between leaves an unnamed scan, which the next
  // recording for that member clears, and not a live row whose scan is gone.
  if (!row.file.empty()) {
    try {
      RemoveQuietly(ScanPath(folder, row.file));
    } catch (const ClubError&) {  // a name the program did not give is never removed
    }
  }
}

// Changes the row of that member and season if there is one and adds it otherwise. The member
// record is locked only to make workstations take turns, so that two of them do not both add a
// row.
void SetPractice(const fs::path& folder, int32_t member, int season, bool competitor, std::string_view disciplinesUtf8) {
  MemberTable members(folder, true);
  if (member < 1 || member > members.File().RecordCount())
    throw ClubError("no member record " + std::to_string(member) + " in " + members.File().FileName().string());
  // Converted before the lock is taken. CaseOf decodes this column with the same code page 850, so
  // the two must stay alike.
  const std::string disciplines = platform::FromUtf8(850, disciplinesUtf8);
  members.Update(
      member,
      [&](uint8_t* record) {
        const MemberFacts facts = members.Facts(member, record);
        if (!facts.live) throw ClubError("member record " + std::to_string(member) + " is deleted; restore it first");
        PracticeRegister reg(folder, true, true);
        for (const PracticeRow& r : reg.Rows())
          if (r.member == member && r.fingerprint == facts.fingerprint && r.season == season) {
            // The row is encoded again from its decoded copy with just the two practice fields
            // replaced; number, season and fingerprint go back as they were.
            reg.Table().Update(r.row, [&](uint8_t* image) {
              PracticeRow changed = r;
              changed.competitor = competitor;
              changed.disciplines = disciplines;
              reg.Encode(changed, image);
            });
            // The member's own image is untouched in both branches, so the callback reports no
            // change.
            return false;
          }
        PracticeRow row;
        row.member = member;
        row.fingerprint = facts.fingerprint;
        row.season = season;
        row.competitor = competitor;
        row.disciplines = disciplines;
        std::vector<uint8_t> image = reg.Table().NewRecord();
        reg.Encode(row, image.data());
        reg.Table().Append(image);
        return false;
      },
      20000, "set it again");
}

// The fingerprint is compared with the number, so rows left by an earlier holder of the record
// number stay out. Whether the member is live is not tested here.
std::vector<DocumentRow> DocumentsOf(const std::vector<DocumentRow>& rows, const MemberFacts& facts) {
  std::vector<DocumentRow> mine;
  for (const DocumentRow& row : rows)
    if (row.member == facts.recNo && row.fingerprint == facts.fingerprint) mine.push_back(row);
  std::stable_sort(mine.begin(), mine.end(), Sooner);
  return mine;
}

// One row can give several findings, since kind, date, scan and member link are judged separately.
// Nothing is changed on disk.
std::vector<std::string> CheckDocumentRows(const fs::path& folder, const std::vector<DocumentRow>& rows,
                                           const std::vector<MemberFacts>& members, const DocumentRules& rules,
                                           int codePage) {
  std::vector<std::string> problems;
  for (const DocumentRow& row : rows) {
    const std::string head = std::string(kDocumentTableFile) + ": row " + std::to_string(row.row) + " (" + row.kind + ")";
    if (!rules.Find(row.kind)) problems.push_back(head + " is of a kind the document rules do not name; add it to them");
    if (!IsDate(row.date)) problems.push_back(head + " has no date");
    if (!row.file.empty()) {
      try {
        if (!platform::FileExists(ScanPath(folder, row.file)))
          problems.push_back(head + ": its scan " + std::string(kDocumentFolder) + "/" + row.file + " is missing");
      } catch (const ClubError& e) {
        // An unusable scan name throws in ScanPath; it is turned into a finding here so that the
        // remaining rows are still checked.
        problems.push_back(head + ": " + e.what());
      }
    }
    if (LinkHolds(row, members)) continue;
    // LinkHolds says only that the link fails. This separates a record that still exists, whose
    // identity is then printed for comparison, from a number with no record behind it.
    const bool inTable = row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
                         members[row.member].recNo == row.member;
    problems.push_back(head + " is " + row.fingerprint.Describe(codePage) + " but member record " +
                       std::to_string(row.member) +
                       (inTable ? " is " + members[row.member].fingerprint.Describe(codePage) : std::string(" is gone")));
  }
  return problems;
}

std::vector<std::string> DocumentFiles(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code given, a missing folder yields an empty range, so a club without scans
  // gets an empty list and no exception.
  for (const auto& entry : fs::directory_iterator(folder / kDocumentFolder, ec)) {
    const std::string name = entry.path().filename().string();
    // is_regular_file follows links, so links are excluded by a test of their own.
    if (!name.empty() && name.front() != '.' && entry.is_regular_file(ec) && !entry.is_symlink(ec))
      files.push_back(std::string(kDocumentFolder) + "/" + name);
  }
  // A directory is read in no particular order; sorting makes the list the same each time.
  std::sort(files.begin(), files.end());
  return files;
}

// The list is complete before the first deletion, so removing files does not disturb the directory
// walk. It stops at the first file that resists and tells the user, unlike RemoveQuietly.
void EmptyDocumentFolder(const fs::path& folder) {
  for (const std::string& name : DocumentFiles(folder)) {
    try {
      platform::DeleteFile(folder / name);
    } catch (const platform::FileError& e) {
      throw ClubError((folder / name).string() + " cannot be removed (" + e.what() + "); remove it by hand");
    }
  }
}

// Members are read first because LinkHolds needs them to judge the rows that follow. The vectors
// share one size and one index, the record number, so they must be resized together.
ClubPapers ReadClubPapers(const fs::path& folder) {
  ClubPapers club;
  MemberTable table(folder, false);
  club.codePage = table.CodePage();
  dbf::DbfFile& file = table.File();
  const int mail = file.FieldIndex("MAIL"), address = file.FieldIndex("ADRESSE"), code = file.FieldIndex("CODE"),
            town = file.FieldIndex("VILLE");
  const int32_t count = file.RecordCount();
  const int32_t size = file.RecordSize();
  // One slot more than there are records, since numbers start at 1; slot 0 belongs to no member.
  club.members.resize(static_cast<size_t>(count) + 1);
  club.email.resize(club.members.size());
  club.address.resize(club.members.size());
  constexpr int32_t kBatch = 256;
  std::vector<uint8_t> batch(static_cast<size_t>(size) * kBatch);
  // A table without the column gives a negative index and so an empty text. Blanks are trimmed
  // before the conversion to UTF-8.
  const auto text = [&](int field, const uint8_t* record) {
    return field < 0 ? std::string() : platform::ToUtf8(club.codePage, Trimmed(file.FieldBytes(field, record)));
  };
  for (int32_t first = 1; first <= count;) {
    const int32_t read = file.ReadRecords(first, std::min(kBatch, count - first + 1), batch.data());
    if (read <= 0) break;
    for (int32_t i = 0; i < read; ++i) {
      const uint8_t* record = batch.data() + static_cast<size_t>(i) * size;
      club.members[first + i] = table.Facts(first + i, record);
      club.email[first + i] = text(mail, record);
      std::string line = text(address, record);
      // Trimming after the join removes the blank left by an absent code or town: "" and "Paris"
      // give "Paris". With a street line before it the address becomes two lines, the second such
      // as "75001 Paris".
      const std::string place = Trimmed(text(code, record) + " " + text(town, record));
      if (!place.empty()) line += (line.empty() ? "" : "\n") + place;
      club.address[first + i] = line;
    }
    first += read;
  }
  club.held.resize(club.members.size());
  club.rows.resize(club.members.size());
  club.practice.resize(club.members.size());
  // Opening without create throws for a missing table, so the test lets a club that has recorded
  // no document yet read as empty.
  if (DocumentRegister::Exists(folder)) {
    DocumentRegister reg(folder, false, false);
    reg.Table().ForEach([&](int32_t recNo, const uint8_t* record) {
      DocumentRow row = reg.Decode(recNo, record);
      // Rows whose link fails are left out here, so they count for nobody; CheckDocumentRows is
      // what reports them.
      if (!LinkHolds(row, club.members)) return;
      // Must come before the next line, which moves the row and leaves its texts unspecified.
      club.held[row.member].push_back({row.kind, row.season, row.date});
      club.rows[row.member].push_back(std::move(row));
    });
    for (auto& rows : club.rows) std::stable_sort(rows.begin(), rows.end(), Sooner);
  }
  if (PracticeRegister::Exists(folder)) {
    PracticeRegister reg(folder, false, false);
    for (PracticeRow& row : reg.Rows())
      if (LinkHolds(row, club.members)) club.practice[row.member].push_back(std::move(row));
  }
  return club;
}

// recNo indexes the vectors without a test, so it must be a number ReadClubPapers covered.
PaperCase CaseOf(const ClubPapers& club, int32_t recNo, int season) {
  PaperCase c;
  const MemberFacts& m = club.members[recNo];
  c.birth = m.fingerprint.birth;
  c.documents = club.held[recNo];
  // The boxes speak for this season only, so it travels with them into the case.
  c.boxSeason = m.season;
  for (int i = 0; i < kDocumentCount; ++i) c.boxes[static_cast<size_t>(i)] = m.documents[static_cast<size_t>(i)];
  // The practice of the season, else the disciplines of the latest one before it.
  const PracticeRow* latest = nullptr;
  // With rows for 2022, 2023 and 2025, season 2024 picks 2023. Of two rows for the same season the
  // later one in the table wins, through the >= test.
  for (const PracticeRow& row : club.practice[recNo])
    if (row.season <= season && (!latest || row.season >= latest->season)) latest = &row;
  if (latest) {
    const PracticeRow& p = *latest;
    // Disciplines carry over from an earlier season but competing does not: a 2023 competitor with
    // no row for 2024 is no competitor in 2024.
    c.competitor = p.season == season && p.competitor;
    std::string word;
    // The added comma closes the last word, so the loop needs no special case at the end: "Judo,
    // Karate" gives "judo" and "karate".
    const std::string all = platform::ToUtf8(850, p.disciplines) + ",";
    for (char ch : all) {
      if (ch == ',') {
        std::string trimmed = Trimmed(word);
        // Only ASCII letters are lowered; the bytes of accented letters in UTF-8 lie outside A to
        // Z and stay whole.
        for (char& x : trimmed)
          if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (!trimmed.empty()) c.disciplines.push_back(trimmed);
        word.clear();
      } else {
        word += ch;
      }
    }
  }
  return c;
}

std::vector<MemberPapers> MissingPapers(const ClubPapers& club, const DocumentRules& rules, int season,
                                        std::string_view date, int days) {
  std::vector<MemberPapers> out;
  for (size_t recNo = 1; recNo < club.members.size(); ++recNo) {
    const MemberFacts& m = club.members[recNo];
    // Only live members whose own record is in the season asked for are judged; someone last
    // enrolled in another season owes nothing here.
    if (!m.live || m.season != season) continue;
    MemberPapers one;
    one.member = static_cast<int32_t>(recNo);
    const PaperCase c = CaseOf(club, one.member, season);
    one.due = EvaluatePapers(c, rules, season, date, days);
    // Members with nothing due are left out, so an empty result means that no judged member owes a
    // paper.
    if (one.due.empty()) continue;
    one.minor = IsMinorFor(c.birth, season);
    one.competitor = c.competitor;
    out.push_back(std::move(one));
  }
  return out;
}

std::vector<std::string> EmailsOf(const ClubPapers& club, const std::vector<int32_t>& recNos) {
  std::vector<std::string> emails, seen;
  for (int32_t recNo : recNos) {
    if (recNo < 1 || static_cast<size_t>(recNo) >= club.email.size()) continue;
    const std::string email = Trimmed(club.email[recNo]);
    if (email.empty()) continue;
    // The lowered copy serves only for comparison; the address is returned as the member record
    // has it.
    std::string key = email;
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    emails.push_back(email);
  }
  return emails;
}

// The commas between addresses are written as they are, while one inside an address becomes %2C,
// so the two cannot be confused. An empty list gives a link with no recipients.
std::string MailtoBcc(const std::vector<std::string>& emails) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "mailto:?bcc=";
  for (size_t i = 0; i < emails.size(); ++i) {
    if (i > 0) url += ',';
    // Taken as unsigned so that the shift and the mask below give two values from 0 to 15; a
    // negative char would index outside kHex.
    for (unsigned char c : emails[i]) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         std::strchr("@.-_~+", c) != nullptr;
      if (plain) {
        url += static_cast<char>(c);
      } else {
        url += '%';
        // The high half comes first: an ampersand, 0x26, becomes %26, and a two-byte UTF-8 letter
        // becomes two such groups.
        url += kHex[c >> 4];
        url += kHex[c & 15];
      }
    }
  }
  return url;
}

std::string TodayYmd() {
  const platform::Date d = platform::DecodeDate(platform::Today());
  // The sum keeps the zeros of month and day without any padding: 7 March 2025 gives 20250000 +
  // 300 + 7, that is "20250307".
  return std::to_string(d.year * 10000 + d.month * 100 + d.day);
}

}  // namespace club

#include "club/erasure.h"

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "club/register_tables.h"
#include "club/retention.h"
#include "dbf/index/index_file.h"
#include "dbf/index/table_indexes.h"
#include "dbf/memo_file.h"
#include "members/member_schema.h"
#include "members/member_table_check.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace club {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalFile = "Effacement.jnl";
constexpr const char* kJournalHeading = "TATAMIX ERASURE 1";
constexpr const char* kAgain = "run tatamix-admin erase again: it completes the erasure";

// A memo value of the member: its first block and the bytes it covers on disk.
struct MemoExtent {
  int32_t block = 0;
  int64_t bytes = 0;
};

struct Journal {
  int32_t member = 0;
  int codePage = 0;  // not written: read from the table
  Fingerprint print;
  std::vector<MemoExtent> memos;
  std::string pseudonym;  // PRENOM of the rows kept for the accounts
  std::string keptFrom;   // "yyyymmdd": rows kept for the accounts dated from then on
  std::vector<std::string> files;  // files the rows name, relative to the data folder
};

// A file a row names, relative to the data folder: a bare name, in the schema's folder. A row
// never names a file elsewhere for us to remove.
bool PlainFileName(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name[0] != '.' &&
         name.find_first_of(" \t\r\n") == std::string::npos;
}
bool PlainRelativeFile(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return PlainFileName(path);
  return PlainFileName(path.substr(0, slash)) && PlainFileName(path.substr(slash + 1));
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out.empty() ? "-" : out;
}

bool Unhex(const std::string& text, std::string& out) {
  out.clear();
  if (text == "-") return true;
  if (text.size() % 2 != 0 || text.size() > 1024) return false;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

bool ParseCount(const std::string& word, int64_t& value, int64_t max) {
  if (word.empty() || word.size() > 12) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= max;
}

std::string JournalText(const Journal& j) {
  std::ostringstream out;
  out << kJournalHeading << "\nmember " << j.member << "\nsurname " << Hex(j.print.surname) << "\nfirst "
      << Hex(j.print.firstName) << "\nbirth " << (j.print.birth.empty() ? "-" : j.print.birth) << "\n";
  for (const MemoExtent& m : j.memos) out << "memo " << m.block << ' ' << m.bytes << "\n";
  out << "pseudonym " << j.pseudonym << "\nkept " << j.keptFrom << "\n";
  for (const std::string& f : j.files) out << "file " << f << "\n";
  out << "end\n";
  return out.str();
}

[[noreturn]] void BadJournal(const fs::path& path, const std::string& what) {
  throw ClubError(path.string() + " " + what + ": the erasure it names cannot be completed; see which member it was "
                                               "(tatamix-admin check), remove the file and erase the member again");
}

Journal ReadJournal(const fs::path& path) {
  std::string text;
  try {
    platform::File file = platform::File::Open(path, platform::Access::ReadOnly, platform::Share::DenyNone);
    const uint64_t size = file.Size();
    if (size > (1u << 20)) BadJournal(path, "is far too large");
    text.resize(size);
    if (file.ReadAt(text.data(), text.size(), 0) != text.size()) BadJournal(path, "cannot be read whole");
  } catch (const platform::FileError& e) {
    throw ClubError(std::string(e.what()) + "; " + kAgain);
  }
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kJournalHeading) BadJournal(path, "does not start as an erasure journal");
  Journal j;
  bool ended = false, surname = false, first = false, birth = false;
  while (std::getline(in, line)) {
    if (ended) BadJournal(path, "has text after its end");
    std::istringstream words(line);
    std::string key, a, b;
    words >> key >> a >> b;
    int64_t n = 0, m = 0;
    if (key == "member" && ParseCount(a, n, INT32_MAX) && n > 0 && b.empty()) {
      j.member = static_cast<int32_t>(n);
    } else if (key == "surname" && Unhex(a, j.print.surname) && b.empty()) {
      surname = true;
    } else if (key == "first" && Unhex(a, j.print.firstName) && b.empty()) {
      first = true;
    } else if (key == "birth" && (a == "-" || (a.size() == 8 && ParseCount(a, n, 99999999))) && b.empty()) {
      j.print.birth = a == "-" ? "" : a;
      birth = true;
    } else if (key == "memo" && ParseCount(a, n, INT32_MAX) && n > 0 && ParseCount(b, m, int64_t{1} << 40)) {
      j.memos.push_back({static_cast<int32_t>(n), m});
    } else if (key == "pseudonym" && a.size() == 12 && a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") ==
                                                      std::string::npos && b.empty()) {
      j.pseudonym = a;
    } else if (key == "kept" && a.size() == 8 && ParseCount(a, n, 99999999) && b.empty()) {
      j.keptFrom = a;
    } else if (key == "file" && PlainRelativeFile(a) && b.empty()) {
      j.files.push_back(a);
    } else if (key == "end" && a.empty()) {
      ended = true;
    } else {
      BadJournal(path, "has a bad line \"" + line.substr(0, 40) + "\"");
    }
  }
  if (!ended) BadJournal(path, "is cut short (no end line)");
  if (j.member == 0 || !surname || !first || !birth || j.pseudonym.empty() || j.keptFrom.empty())
    BadJournal(path, "lacks its member, fingerprint, pseudonym or keeping date");
  return j;
}

// A blank, deleted record image: what an erased record holds.
std::vector<uint8_t> ErasedImage(dbf::DbfFile& table) {
  std::vector<uint8_t> image(static_cast<size_t>(table.RecordSize()));
  table.InitRecord(image.data());
  image[0] = '*';
  return image;
}

bool IsErased(dbf::DbfFile& table, const uint8_t* record) {
  const std::vector<uint8_t> blank = ErasedImage(table);
  return std::memcmp(blank.data(), record, blank.size()) == 0;
}

// Parses a memo field's block number; 0 when blank or not a number.
int64_t MemoBlockOf(std::string_view bytes) {
  int64_t block = 0;
  bool digits = false;
  for (char c : bytes) {
    if (c == ' ') continue;
    if (c < '0' || c > '9' || block > INT32_MAX) return 0;
    block = block * 10 + (c - '0');
    digits = true;
  }
  return digits ? block : 0;
}

// The memo values record `record` refers to, as extents on disk.
std::vector<MemoExtent> MemoExtents(dbf::DbfFile& table, const uint8_t* record) {
  std::vector<MemoExtent> extents;
  dbf::MemoFile* memo = table.GetMemoFile();
  if (memo == nullptr) return extents;
  const int32_t blockSize = memo->BlockSize();
  const int64_t fileSize = memo->FileSize();
  for (int i = 0; i < table.FieldDefs().Count(); ++i) {
    if (!table.FieldDefs()[i].IsMemo()) continue;
    const int64_t block = MemoBlockOf(table.FieldBytes(i, record));
    if (block <= 0 || block * blockSize >= fileSize) continue;
    int64_t length = blockSize;
    try {
      const std::string value = memo->ReadMemo(static_cast<int32_t>(block));
      // The value's header (dBase IV) or its end mark (dBase III) lies on disk with it.
      length = static_cast<int64_t>(value.size()) + (memo->HeadedValues() ? 8 : 2);
    } catch (const std::exception&) {
      // A value that does not read: its first block is all that is known to be the member's.
    }
    length = (length + blockSize - 1) / blockSize * blockSize;
    length = std::min(length, fileSize - block * blockSize);
    extents.push_back({static_cast<int32_t>(block), length});
  }
  return extents;
}

void ZeroMemos(dbf::DbfFile& table, const std::vector<MemoExtent>& memos, ErasureReport& report) {
  dbf::MemoFile* memo = table.GetMemoFile();
  if (memo == nullptr || memos.empty()) return;
  const int32_t blockSize = memo->BlockSize();
  const int64_t fileSize = memo->FileSize();
  const std::vector<uint8_t> zeros(64 * 1024, 0);
  for (const MemoExtent& m : memos) {
    const int64_t start = static_cast<int64_t>(m.block) * blockSize;
    // Never the header, never past the end: a journal is checked before it is trusted.
    if (start < dbf::MemoFile::kHeaderSize || start >= fileSize) continue;
    const int64_t end = std::min(start + m.bytes, fileSize);
    for (int64_t at = start; at < end;) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(end - at, static_cast<int64_t>(zeros.size())));
      memo->WriteBlock(zeros.data(), n, at);
      if (memo->WriteError())
        throw ClubError(memo->FileName().string() + " cannot be written (" + memo->WriteErrorText() + "); " + kAgain);
      at += n;
    }
    report.memoBytes += end - start;
  }
  try {
    platform::SyncPath(memo->FileName());
  } catch (const platform::FileError& e) {
    throw ClubError(std::string(e.what()) + "; " + kAgain);
  }
}

// Older values of memo fields: the engine writes a changed value after the last block and
// leaves the old one, so a photo replaced or a record edited (which writes its memos again)
// keeps copies no record refers to. With the table held still (no post between its memo
// writes and its record anywhere), every value block no record refers to that starts as a
// value written by a dBase IV writer (FF FF 08 00, then its length) is zeroed, up to the
// next block in use. Other blocks (another program's free list) are left as they are, and so
// is everything while another holder edits a record.
void ZeroOldMemoValues(dbf::DbfFile& table) {
  dbf::MemoFile* memo = table.GetMemoFile();
  if (memo == nullptr || !memo->HeadedValues()) return;
  while (!table.TryHoldStill(0)) platform::SleepMs(10);
  struct Release {
    dbf::DbfFile& table;
    ~Release() { table.ReleaseHold(); }
  } release{table};
  // A record being edited elsewhere may have its new values written and not yet its record
  // (a program that knows no post gate): they would look unreferenced. Left for a later erasure.
  for (int32_t recNo = 1; recNo <= table.RecordCount(); ++recNo)
    if (table.RecordLockedElsewhere(recNo)) return;
  const int64_t blockSize = memo->BlockSize();
  const int64_t blocks = memo->FileSize() / blockSize;
  std::vector<bool> used(static_cast<size_t>(std::max<int64_t>(blocks, 0)) + 1, false);
  const int32_t count = table.RecordCount();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  std::vector<int> memoFields;
  for (int i = 0; i < table.FieldDefs().Count(); ++i)
    if (table.FieldDefs()[i].IsMemo()) memoFields.push_back(i);
  std::vector<uint8_t> head(static_cast<size_t>(blockSize));
  auto lengthAt = [&](int64_t block) -> int64_t {  // bytes of the value starting there, 0 for none
    if (memo->ReadBlock(head.data(), 8, block * blockSize) != 8) return 0;
    if (head[0] != 0xFF || head[1] != 0xFF || head[2] != 0x08 || head[3] != 0x00) return 0;
    const int64_t length = head[4] | head[5] << 8 | head[6] << 16 | static_cast<int64_t>(head[7]) << 24;
    return std::max<int64_t>(length, 8) + 8;
  };
  for (int32_t recNo = 1; recNo <= count; ++recNo) {
    if (!table.ReadRecord(recNo, record.data())) break;
    for (int field : memoFields) {
      const int64_t block = MemoBlockOf(table.FieldBytes(field, record.data()));
      if (block <= 0 || block >= blocks) continue;
      const int64_t span = std::max<int64_t>(1, (lengthAt(block) + blockSize - 1) / blockSize);
      for (int64_t b = block; b < std::min(blocks, block + span); ++b) used[static_cast<size_t>(b)] = true;
    }
  }
  const int64_t first = (dbf::MemoFile::kHeaderSize + blockSize - 1) / blockSize;
  const std::vector<uint8_t> zeros(static_cast<size_t>(blockSize), 0);
  for (int64_t b = first; b < blocks;) {
    const int64_t length = used[static_cast<size_t>(b)] ? 0 : lengthAt(b);
    if (length == 0) {
      ++b;
      continue;
    }
    const int64_t end = std::min(blocks, b + (length + blockSize - 1) / blockSize);
    for (; b < end && !used[static_cast<size_t>(b)]; ++b) {
      memo->WriteBlock(zeros.data(), static_cast<int32_t>(blockSize), b * blockSize);
      if (memo->WriteError())
        throw ClubError(memo->FileName().string() + " cannot be written (" + memo->WriteErrorText() + "); " + kAgain);
    }
  }
  try {
    platform::SyncPath(memo->FileName());
  } catch (const platform::FileError& e) {
    throw ClubError(std::string(e.what()) + "; " + kAgain);
  }
}

void ZeroIndexes(dbf::DbfFile& table) {
  dbf::TableIndexes& owner = dbf::TableIndexes::Attach(table);
  for (const auto& index : table.IndexFiles()) {
    dbf::IndexFile* file = owner.FileOf(index.get());
    if (file == nullptr) continue;
    try {
      file->ZeroUnusedBytes();
    } catch (const std::exception& e) {
      throw ClubError(file->FileName().string() + ": " + e.what() + "; " + kAgain);
    }
  }
}

void EraseRows(const fs::path& folder, const CompanionSchema& schema, const Journal& j, bool resumed,
               ErasureReport& report) {
  auto table = CompanionTable::Open(folder, schema, false, true);
  // A row written before a crash may not have its keys yet: its tags are made again.
  if (resumed) {
    for (const auto& index : table->File().IndexFiles()) table->File().RebuildIndex(index.get(), "");
    for (const auto& index : table->File().IndexFiles())
      if (index->IndexWriteError())
        throw ClubError(table->Path().string() + ": its index cannot be written; " + std::string(kAgain));
  }
  const LinkColumns link = LinkColumns::Of(*table);
  std::vector<int32_t> rows;
  table->ForEach([&](int32_t recNo, const uint8_t* record) {
    if (link.Member(*table, record) != j.member) return;
    // A row whose fingerprint is another member's (a table packed by another program) is not
    // this member's: check lists it, relink gives it its owner.
    if (link.Print(*table, record).Agreement(j.print) < 2) return;
    rows.push_back(recNo);
  });
  const std::vector<uint8_t> blank = ErasedImage(table->File());
  const int kept = schema.keptForAccountsDate ? table->Field(schema.keptForAccountsDate) : -1;
  int pseudonymised = 0;
  for (int32_t recNo : rows)
    table->Update(recNo, [&](uint8_t* record) {
      const std::string date = kept >= 0 ? table->Text(record, kept) : std::string();
      if (kept >= 0 && !date.empty() && date >= j.keptFrom) {
        // Kept for the accounts: everything stays but who it was.
        link.Set(*table, record, 0, {kPseudonymSurname, j.pseudonym, ""});
        ++pseudonymised;
        return;
      }
      std::memcpy(record, blank.data(), blank.size());
    });
  report.pseudonymised += pseudonymised;
  ZeroIndexes(table->File());
  if (!rows.empty()) report.tables.push_back({schema.file, static_cast<int>(rows.size())});
}

// Every step after the journal: each one redone harmlessly.
ErasureReport Complete(const fs::path& folder, const Journal& j, const std::vector<const CompanionSchema*>& schemas,
                       bool resumed) {
  ErasureReport report;
  report.member = j.member;
  report.fingerprint = j.print;
  {
    MemberTable members(folder, true);
    report.codePage = members.CodePage();
    dbf::DbfFile& table = members.File();
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    // A member file emptied since has no record left to blank (its memo blocks stay, zeroed
    // below); one that holds it again holds it as the journal says, or erased.
    if (!table.ReadRecord(j.member, record.data())) record = ErasedImage(table);
    const bool intact = members.Facts(j.member, record.data()).fingerprint.Agreement(j.print) == 3;
    if (!IsErased(table, record.data())) {
      // Intact, or a write of the blank image cut short (its first bytes blank): either is ours.
      const Fingerprint now = members.Facts(j.member, record.data()).fingerprint;
      auto ours = [](const std::string& part, const std::string& journal) { return part.empty() || part == journal; };
      if (!intact && !(record[0] == '*' && ours(now.surname, j.print.surname) && ours(now.firstName, j.print.firstName) &&
                       ours(now.birth, j.print.birth)))
        BadJournal(ErasureJournalPath(folder), "names record " + std::to_string(j.member) + ", which now holds another member");
      const std::vector<uint8_t> blank = ErasedImage(table);
      members.Update(
          j.member,
          [&](uint8_t* image) {
            std::memcpy(image, blank.data(), blank.size());
            return true;
          },
          20000, kAgain);
    }
    // A record written before a crash may not have its keys yet: the tag is made again from
    // the records (shared, in place), the pages it leaves zeroed next.
    if (!intact) {
      try {
        members::RebuildMemberTag(table);
      } catch (const std::exception& e) {
        throw ClubError((folder / members::kMemberIndexFile).string() + ": " + e.what() + "; " + kAgain);
      }
    }
    ZeroMemos(table, j.memos, report);
    ZeroOldMemoValues(table);
    ZeroIndexes(table);
  }
  for (const CompanionSchema* schema : schemas)
    if (schema->NamesMembers() && CompanionTable::Exists(folder, *schema)) EraseRows(folder, *schema, j, resumed, report);
  // The journal names them: a file is removed even when its row went before a crash.
  for (const std::string& file : j.files) {
    try {
      if (platform::DeleteFile(folder / file)) report.filesRemoved.push_back(folder / file);
    } catch (const platform::FileError& e) {
      throw ClubError(std::string(e.what()) + "; " + kAgain);
    }
  }
  try {
    platform::DeleteFile(ErasureJournalPath(folder));
    platform::SyncPath(folder);
  } catch (const platform::FileError& e) {
    throw ClubError(std::string(e.what()) + "; " + kAgain);
  }
  return report;
}

const std::vector<const CompanionSchema*>& Chosen(const std::vector<const CompanionSchema*>* schemas) {
  return schemas ? *schemas : RegisterSchemas();
}

// The member's journal, from its record as it now is.
Journal JournalOf(const fs::path& folder, int32_t recNo) {
  MemberTable members(folder, false);
  dbf::DbfFile& table = members.File();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  if (recNo < 1 || !table.ReadRecord(recNo, record.data()))
    throw ClubError("there is no record " + std::to_string(recNo) + " in " + (folder / members::kMemberTableFile).string() +
                    "; give the number tatamix-admin dump shows (_recno)");
  if (IsErased(table, record.data())) throw ClubError("record " + std::to_string(recNo) + " is already erased");
  Journal j;
  j.member = recNo;
  j.print = members.Facts(recNo, record.data()).fingerprint;
  j.codePage = members.CodePage();
  j.memos = MemoExtents(table, record.data());
  j.pseudonym = platform::AsciiUpper(platform::RandomName(12));
  const int years = ReadRetentionSettings(folder).paymentYears;
  const platform::Date today = platform::DecodeDate(platform::Today());
  char from[16];
  std::snprintf(from, sizeof from, "%04d%02d%02d", today.year - years, today.month, today.day);
  j.keptFrom = from;
  for (const CompanionSchema* schema : ExistingRegisterTables(folder)) {
    if (!schema->fileField || !schema->NamesMembers()) continue;
    auto rows = CompanionTable::Open(folder, *schema, false, false);
    const LinkColumns link = LinkColumns::Of(*rows);
    const int field = rows->Field(schema->fileField);
    rows->ForEach([&](int32_t, const uint8_t* row) {
      if (link.Member(*rows, row) != recNo || link.Print(*rows, row).Agreement(j.print) < 2) return;
      const std::string name = rows->Text(row, field);
      if (!PlainFileName(name)) return;
      const std::string path = schema->fileFolder ? std::string(schema->fileFolder) + "/" + name : name;
      if (PlainRelativeFile(path)) j.files.push_back(path);
    });
  }
  return j;
}

}  // namespace

fs::path ErasureJournalPath(const fs::path& folder) { return folder / kJournalFile; }

ErasureReport PlanErasure(const fs::path& folder, int32_t recNo) {
  const Journal j = JournalOf(folder, recNo);
  ErasureReport report;
  report.member = recNo;
  report.fingerprint = j.print;
  report.codePage = j.codePage;
  for (const MemoExtent& m : j.memos) report.memoBytes += m.bytes;
  for (const CompanionSchema* schema : ExistingRegisterTables(folder)) {
    if (!schema->NamesMembers()) continue;
    auto table = CompanionTable::Open(folder, *schema, false, false);
    const LinkColumns link = LinkColumns::Of(*table);
    int rows = 0;
    table->ForEach([&](int32_t, const uint8_t* record) {
      if (link.Member(*table, record) == recNo && link.Print(*table, record).Agreement(j.print) >= 2) ++rows;
    });
    if (rows > 0) report.tables.push_back({schema->file, rows});
  }
  return report;
}

std::optional<ErasureReport> CompletePendingErasure(const fs::path& folder,
                                                    const std::vector<const CompanionSchema*>* schemas) {
  const fs::path path = ErasureJournalPath(folder);
  if (!platform::FileExists(path)) return std::nullopt;
  ErasureReport report = Complete(folder, ReadJournal(path), Chosen(schemas), true);
  report.resumed = true;
  return report;
}

ErasureReport EraseMember(const fs::path& folder, int32_t recNo, const std::vector<const CompanionSchema*>* schemas) {
  if (auto pending = CompletePendingErasure(folder, schemas); pending && pending->member == recNo) return *pending;
  const Journal j = JournalOf(folder, recNo);
  try {
    platform::WriteFileAside(ErasureJournalPath(folder), JournalText(j));
  } catch (const platform::FileError& e) {
    throw ClubError(std::string(e.what()) + "; nothing was erased: free some space and try again");
  }
  return Complete(folder, j, Chosen(schemas), false);
}

}  // namespace club

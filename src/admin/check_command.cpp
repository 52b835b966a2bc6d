// check: verifies a table, its memo file and every index file without changing them. Each
// problem is one line on standard output and the exit status is 1; a sound table gives one
// "OK" line and status 0.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <system_error>

#include "admin/admin_command.h"
#include "admin/progress.h"
#include "club/member_import.h"
#include "club/age_category.h"
#include "club/erasure.h"
#include "club/retention.h"
#include "club/rollover.h"
#include "club/family_register.h"
#include "club/class_members.h"
#include "club/class_register.h"
#include "club/grade_register.h"
#include "club/presence_register.h"
#include "club/payment_register.h"
#include "club/season_register.h"
#include "club/document_register.h"
#include "dbf/dbf_bytes.h"
#include "dbf/index/index_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_backup.h"
#include "members/member_schema.h"
#include "members/member_table_check.h"
#include "platform/file.h"
#include "platform/numeric_text.h"

namespace admin {
namespace {

std::string Name(const std::filesystem::path& path) { return path.filename().string(); }

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// The high half of the byte comes first: 0x2A gives '2' from 2 and 'A' from 10.
std::string Hex(uint8_t byte) {
  const char* digits = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 15]};
}

// A memo reference is blank or decimal digits, possibly blank-padded.
// Problems leave as they are found, one line each, so a damaged table's report streams
// whatever its length; with --json they are kept for the one object written at the end.
class ProblemLines {
 public:
  ProblemLines(std::ostream& out, bool json) : out_(out), json_(json) {}
  void push_back(std::string problem) {
    for (char& c : problem)
      if (c == '\r' || c == '\n') c = ' ';
    ++count_;
    if (json_) {
      kept_ += (kept_.empty() ? "" : ",") + JsonString(problem);
      return;
    }
    out_ << problem << '\n' << std::flush;
  }
  bool empty() const { return count_ == 0; }
  // The problems as the members of a JSON array.
  const std::string& Kept() const { return kept_; }

 private:
  std::ostream& out_;
  bool json_;
  long count_ = 0;
  std::string kept_;
};

// Reads a memo reference from the raw field bytes. An all-blank field gives block 0, which
// CheckRecords takes as no memo. Blanks are allowed on both sides but not between digits: "   12 "
// gives 1, then 1 * 10 + 2 = 12, while "1 2" fails.
bool ParseBlock(std::string_view bytes, int64_t& block) {
  size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    block = 0;
    return true;
  }
  size_t last = bytes.find_last_not_of(' ');
  block = 0;
  for (size_t i = first; i <= last; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
    block = block * 10 + (bytes[i] - '0');
  }
  return true;
}

// Field bytes as shown in a finding: printable ASCII as it is, any other byte as \xNN.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) out += c;
    else out += "\\x" + Hex(b);
  }
  return out;
}

// A numeric field holds blanks or a number in dBase form; a comma for the point is what a
// writer under a French C locale left, and reindex rewrites it.
void CheckNumber(const dbf::DbfFile& table, int field, int32_t recNo, const uint8_t* record, ProblemLines& problems) {
  const dbf::DbfFieldDef& def = table.FieldDefs()[field];
  if (def.IsBinary() || (def.NativeFieldType() != 'N' && def.NativeFieldType() != 'F')) return;
  const std::string_view bytes = table.FieldBytes(field, record);
  const platform::NumericKind kind = platform::ReadNumericText(bytes).kind;
  // Asterisks are another program's mark for a value that did not fit or was never set: read
  // as empty and counted by the caller, not damage.
  if (kind == platform::NumericKind::kEmpty || kind == platform::NumericKind::kNumber ||
      kind == platform::NumericKind::kOverflow)
    return;
  std::string problem = Name(table.FileName()) + ": record " + std::to_string(recNo) + " field " + def.FieldName() +
                        ": \"" + Printable(bytes) + "\" ";
  if (kind == platform::NumericKind::kCommaDecimal)
    problem += "has a comma for its decimal point (tatamix-admin reindex rewrites it)";
  else
    problem += "is not a number";
  problems.push_back(problem);
}

// Where one memo value lies, in blocks, and who refers to it.
struct MemoExtent {
  int64_t first = 0;
  int64_t end = 0;  // one past the last block
  std::string owner;
};

// Tells whether the four bytes that open a headed value stand at `offset`. A read cut short by the
// end of the file counts as no header.
bool HasValueHeader(std::ifstream& memo, int64_t offset) {
  char bytes[4] = {};
  // An earlier read past the end leaves the stream in a failed state, in which seekg would not
  // move; clearing it makes each probe independent of the last.
  memo.clear();
  memo.seekg(offset);
  return memo.read(bytes, 4) && bytes[0] == '\xFF' && bytes[1] == '\xFF' && bytes[2] == 8 && bytes[3] == 0;
}

// Values that overlap one another, a next free block inside them, and a block length under
// which the references miss their value headers.
void CheckMemoLayout(dbf::DbfFile& table, std::vector<MemoExtent>& extents, const std::vector<int64_t>& headerless,
                     const std::vector<int64_t>& references, ProblemLines& problems) {
  dbf::MemoFile* memo = table.GetMemoFile();
  const std::string name = Name(table.MemoFileName());
  // Once sorted by first block, a single pass that remembers the furthest-reaching value finds the
  // overlaps.
  std::sort(extents.begin(), extents.end(), [](const MemoExtent& a, const MemoExtent& b) { return a.first < b.first; });
  const MemoExtent* reach = nullptr;
  for (const MemoExtent& e : extents) {
    if (reach != nullptr && e.first < reach->end) {
      problems.push_back(name + ": the memo of " + e.owner + (e.first == reach->first ? " shares block " : " starts at block ") +
                         std::to_string(e.first) + (e.first == reach->first ? " with the memo of " : " inside the memo of ") +
                         reach->owner);
    }
    // `reach` is the value with the greatest end so far, not simply the previous one. With A on
    // blocks 10 to 19, B on 12 to 13 and C on 16 to 17, C is still compared with A and reported
    // inside it. The pointer stays good because `extents` is not changed after the sort.
    if (reach == nullptr || e.end > reach->end) reach = &e;
  }
  // `end` is one past the last block, so values that reach block 19 allow a next free block of 20,
  // and 19 is reported.
  if (reach != nullptr && reach->end > memo->NextFreeBlock())
    problems.push_back(name + ": the header's next free block " + std::to_string(memo->NextFreeBlock()) +
                       " lies inside values in use (they reach block " + std::to_string(reach->end - 1) + ")");
  // Another block length is only looked for when at least half the references miss their header:
  // with 10 references, 4 misses stop here and 5 go on.
  if (headerless.empty() || headerless.size() * 2 < references.size()) return;
  // Most values miss their header: the header's block length is likely not the file's.
  std::ifstream in(table.MemoFileName(), std::ios::binary);
  // Tries the powers of two from 128 to 32768 and reports the first length at which every
  // reference lands on a value header. One stray reference is enough to rule a length out.
  for (int64_t size = 128; size <= 32768; size *= 2) {
    if (size == memo->BlockSize()) continue;
    bool all = std::all_of(references.begin(), references.end(),
                           [&](int64_t block) { return HasValueHeader(in, block * size); });
    if (all) {
      problems.push_back(name + ": its header gives blocks of " + std::to_string(memo->BlockSize()) +
                         " bytes, but its values lie at blocks of " + std::to_string(size) + " bytes");
      return;
    }
  }
}

bool IsAsteriskFill(std::string_view bytes) {
  const size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  bytes = bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
  return bytes.find_first_not_of('*') == std::string_view::npos;
}

// Returns how many numeric fields hold asterisks (another program's mark for a value that
// did not fit or was never set; they read as empty).
int64_t CheckRecords(dbf::DbfFile& table, ProblemLines& problems, TerminalProgress& progress) {
  const std::string name = Name(table.FileName());
  const int32_t count = table.RecordCount();
  const uint32_t stated = dbf::ReadLE32(table.Header() + 4);
  if (stated != static_cast<uint32_t>(count))
    problems.push_back(name + ": header says " + std::to_string(stated) + " records, the file holds " +
                       std::to_string(count));
  dbf::MemoFile* memo = table.GetMemoFile();
  int64_t memoBlocks = 0;
  std::ifstream memoBytes;
  if (memo) {
    std::error_code ec;
    auto size = std::filesystem::file_size(table.MemoFileName(), ec);
    if (!ec && memo->BlockSize() > 0) memoBlocks = static_cast<int64_t>((size + memo->BlockSize() - 1) / memo->BlockSize());
    memoBytes.open(table.MemoFileName(), std::ios::binary);
  }
  // Only dBase IV and VII memo files give every value a length header; a dBase III table
  // (version byte 0x83) keeps its terminated values when a language driver makes it open at
  // level 4.
  const bool headed = table.Version() == dbf::dvBase7 ||
                      (table.Version() == dbf::dvBase4 && (table.Header()[0] & 0x08) != 0);
  std::vector<MemoExtent> extents;
  std::vector<int64_t> headerless, references;
  const dbf::DbfFieldDefs& defs = table.FieldDefs();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  int64_t asterisks = 0;
  for (int32_t n = 1; n <= count; ++n) {
    progress.Set(n);
    if (!table.ReadRecord(n, record.data())) {
      problems.push_back(name + ": record " + std::to_string(n) + " cannot be read");
      break;
    }
    if (record[0] != ' ' && record[0] != '*')
      problems.push_back(name + ": record " + std::to_string(n) + " has deletion flag 0x" +
                         Hex(record[0]));
    for (int i = 0; i < defs.Count(); ++i) {
      CheckNumber(table, i, n, record.data(), problems);
      const char letter = defs[i].NativeFieldType();
      if ((letter == 'N' || letter == 'F') && IsAsteriskFill(table.FieldBytes(i, record.data()))) ++asterisks;
      if (!defs[i].IsMemo()) continue;
      int64_t block = 0;
      const std::string owner = "record " + std::to_string(n) + " field " + defs[i].FieldName();
      const std::string where = name + ": " + owner;
      if (!ParseBlock(table.FieldBytes(i, record.data()), block)) {
        problems.push_back(where + ": memo reference is not a block number");
        continue;
      }
      if (block == 0) continue;
      if (!memo) {
        problems.push_back(where + ": memo block " + std::to_string(block) + " but no memo file");
        continue;
      }
      references.push_back(block);
      if (block >= memoBlocks) {
        problems.push_back(where + ": memo block " + std::to_string(block) + " beyond the end of " +
                           Name(table.MemoFileName()) + " (" + std::to_string(memoBlocks) + " blocks)");
        continue;
      }
      const int64_t blockSize = memo->BlockSize();
      bool header = headed && HasValueHeader(memoBytes, block * blockSize);
      if (headed && !header) {
        headerless.push_back(block);
        problems.push_back(where + ": memo block " + std::to_string(block) + " does not start a value (no FF FF 08 00)");
        continue;
      }
      try {
        std::string value = memo->ReadMemo(static_cast<int32_t>(block));
        int64_t bytes = static_cast<int64_t>(value.size()) + (header || table.Version() == dbf::dvFoxPro ? 8 : 2);
        extents.push_back({block, block + (bytes + blockSize - 1) / blockSize, owner});
      } catch (const std::exception& e) {
        problems.push_back(where + ": memo block " + std::to_string(block) + ": " + e.what());
      }
    }
  }
  if (memo) CheckMemoLayout(table, extents, headerless, references, problems);
  return asterisks;
}

// A companion table of the club register: its records, fields and index as any table's, then
// what `rowProblems` finds in its rows against the member table. Returns the "OK" line, or ""
// when anything was found.
template <typename RowProblems>
std::string CheckCompanion(const std::filesystem::path& folder, club::CompanionTable& companion, size_t tags,
                           ProblemLines& problems, RowProblems rowProblems) {
  dbf::DbfFile& table = companion.File();
  TerminalProgress progress("tatamix-admin check", table.RecordCount());
  CheckRecords(table, problems, progress);
  std::vector<std::string> found = companion.Check();
  try {
    club::MemberTable members(folder, false);
    for (std::string& problem : rowProblems(members)) found.push_back(std::move(problem));
  } catch (const club::ClubError& e) {
    found.push_back(e.what());
  }
  for (const std::string& problem : found) problems.push_back(problem);
  if (!found.empty()) return {};
  const dbf::TableIndexes& owner = dbf::TableIndexes::Attach(table);
  int64_t keys = 0;
  if (dbf::IndexFile* index = owner.Production()) keys = index->Check().keysChecked;
  return "OK " + Name(table.FileName()) + ": " + std::to_string(table.RecordCount()) + " rows, " +
         std::to_string(tags) + " tags, " + std::to_string(keys) + " keys, every row's member found";
}

// The club register beside a member table: its table, memo and index as any table's, each
// row's link to its member, and an interrupted re-registration (a note: it is completed by
// running it again, and the register is sound meanwhile). Returns the "OK" line, or "" when
// there is no register.
std::string CheckRegister(const std::filesystem::path& folder, ProblemLines& problems) {
  try {
    if (auto pending = club::PendingRollover(folder))
      std::cerr << "tatamix-admin: the re-registration into " << club::SeasonName(pending->to)
                << " was interrupted; run tatamix-admin season rollover --to " << pending->to << " to complete it"
                << std::endl;
  } catch (const club::ClubError& e) {
    problems.push_back(e.what());
  }
  try {
    club::ReadRetentionSettings(folder);
  } catch (const club::ClubError& e) {
    problems.push_back(e.what());
  }
  // An interrupted import of members: a note too, with how many of its rows are stored.
  try {
    if (auto pending = club::PendingImport(folder)) {
      size_t stored = 0;
      for (const club::ImportRow& row : pending->rows) stored += row.stored;
      std::cerr << "tatamix-admin: an import of members was interrupted with " << stored << " of "
                << pending->rows.size() << " rows stored; run tatamix-admin import again to complete it" << std::endl;
    }
  } catch (const club::ClubError& e) {
    problems.push_back(e.what());
  }
  if (platform::FileExists(club::ErasureJournalPath(folder)))
    problems.push_back(club::ErasureJournalPath(folder).string() +
                       ": an erasure was interrupted; run tatamix-admin erase --member RECNO again to complete it");
  if (!club::SeasonRegister::Exists(folder)) return {};
  std::unique_ptr<club::SeasonRegister> reg;
  try {
    reg = std::make_unique<club::SeasonRegister>(folder, false, false);
  } catch (const club::ClubError& e) {
    problems.push_back(e.what());
    return {};
  }
  return CheckCompanion(folder, reg->Table(), club::SeasonSchema().tags.size(), problems,
                        [&](club::MemberTable& members) {
                          std::vector<std::string> found;
                          for (const club::LinkProblem& p : club::CheckLinks(reg->Rows(), members.ReadAll()))
                            found.push_back(p.Describe(members.CodePage()) +
                                            " (tatamix-admin season relink finds its member again)");
                          return found;
                        });
}

// The grade register, as the season register: its table and index, each row's grade, date
// and member. Returns the "OK" line, or "" when there is none or it has problems.
std::string CheckGrades(const std::filesystem::path& folder, ProblemLines& problems) {
  if (!club::GradeRegister::Exists(folder)) return {};
  std::unique_ptr<club::GradeRegister> reg;
  try {
    reg = std::make_unique<club::GradeRegister>(folder, false, false);
  } catch (const club::ClubError& e) {
    problems.push_back(e.what());
    return {};
  }
  return CheckCompanion(folder, reg->Table(), club::GradeSchema().tags.size(), problems,
                        [&](club::MemberTable& members) {
                          std::vector<std::string> found;
                          for (const std::string& p :
                               club::CheckGradeRows(reg->Rows(), members.ReadAll(), members.CodePage()))
                            found.push_back(p + " (tatamix-admin grade list shows the member's rows)");
                          return found;
                        });
}

// The document and practice registers, as the grade register: their tables and indexes, each
// document row's kind, date, scan and member. Returns the "OK" lines, or "" for each table
// that is missing or has problems.
std::string CheckDocuments(const std::filesystem::path& folder, ProblemLines& problems) {
  std::string lines;
  if (club::DocumentRegister::Exists(folder)) {
    try {
      club::DocumentRegister reg(folder, false, false);
      std::string error;
      const club::DocumentRules rules = club::LoadDocumentRules(folder, &error);
      if (!error.empty()) problems.push_back(error);
      lines += CheckCompanion(folder, reg.Table(), club::DocumentSchema().tags.size(), problems,
                              [&](club::MemberTable& members) {
                                std::vector<std::string> found;
                                for (const std::string& p : club::CheckDocumentRows(folder, reg.Rows(), members.ReadAll(),
                                                                                    rules, members.CodePage()))
                                  found.push_back(p + " (tatamix-admin documents missing lists what each member lacks)");
                                return found;
                              });
    } catch (const club::ClubError& e) {
      problems.push_back(e.what());
    }
  }
  if (club::PracticeRegister::Exists(folder)) {
    try {
      club::PracticeRegister reg(folder, false, false);
      const std::string line =
          CheckCompanion(folder, reg.Table(), club::PracticeSchema().tags.size(), problems,
                         [&](club::MemberTable& members) {
                           std::vector<std::string> found;
                           const std::vector<club::MemberFacts> facts = members.ReadAll();
                           for (const club::PracticeRow& r : reg.Rows()) {
                             const bool holds = r.member >= 1 && static_cast<size_t>(r.member) < facts.size() &&
                                                facts[r.member].fingerprint == r.fingerprint;
                             if (!holds)
                               found.push_back(std::string(club::kPracticeTableFile) + ": row " + std::to_string(r.row) +
                                               " is " + r.fingerprint.Describe(members.CodePage()) +
                                               " but member record " + std::to_string(r.member) + " is not");
                           }
                           return found;
                         });
      if (!line.empty()) lines += (lines.empty() ? "" : "\n") + line;
    } catch (const club::ClubError& e) {
      problems.push_back(e.what());
    }
  }
  return lines;
}

// The payment and family registers, as the season register: their tables and indexes, each
// row's member, damaged amounts and split payments missing rows. Each returns its "OK" line,
// or "" when there is none or it has problems.
std::string CheckPayments(const std::filesystem::path& folder, ProblemLines& problems) {
  if (!club::PaymentRegister::Exists(folder)) return {};
  std::unique_ptr<club::PaymentRegister> reg;
  try {
    reg = std::make_unique<club::PaymentRegister>(folder, false, false);
  } catch (const club::ClubError& e) {
    problems.push_back(e.what());
    return {};
  }
  return CheckCompanion(folder, reg->Table(), club::PaymentSchema().tags.size(), problems,
                        [&](club::MemberTable& members) {
                          std::vector<std::string> found;
                          for (const std::string& p :
                               club::CheckPaymentRows(reg->Rows(), members.ReadAll(), members.CodePage()))
                            found.push_back(p + " (tatamix-admin payment relink finds its member again)");
                          return found;
                        });
}

std::string CheckFamilies(const std::filesystem::path& folder, ProblemLines& problems) {
  if (!club::FamilyRegister::Exists(folder)) return {};
  std::unique_ptr<club::FamilyRegister> reg;
  try {
    reg = std::make_unique<club::FamilyRegister>(folder, false, false);
  } catch (const club::ClubError& e) {
    problems.push_back(e.what());
    return {};
  }
  return CheckCompanion(folder, reg->Table(), club::FamilySchema().tags.size(), problems,
                        [&](club::MemberTable& members) {
                          return club::CheckFamilyRows(*reg, members.ReadAll(), members.CodePage());
                        });
}

// The classes and their presences, as the grade register: the tables and their indexes, and
// each presence's member. Returns the "OK" lines, or "" for each table absent or with problems.
std::string CheckAttendance(const std::filesystem::path& folder, ProblemLines& problems) {
  std::string lines;
  try {
    if (club::ClassRegister::Exists(folder)) {
      club::ClassRegister classes(folder, false, false);
      const std::string line = CheckCompanion(folder, classes.Table(), club::ClassSchema().tags.size(), problems,
                                              [](club::MemberTable&) { return std::vector<std::string>(); });
      // A class names no member.
      if (!line.empty()) lines += line.substr(0, line.find(", every row's member found"));
    }
    if (club::PresenceRegister::Exists(folder)) {
      club::PresenceRegister reg(folder, false, false);
      const std::string line = CheckCompanion(folder, reg.Table(), club::PresenceSchema().tags.size(), problems,
                                              [&](club::MemberTable& members) {
                                                std::vector<std::string> found;
                                                for (const std::string& p : club::CheckPresenceRows(
                                                         reg.Rows(), members.ReadAll(), members.CodePage()))
                                                  found.push_back(p + " (tatamix-admin attendance list shows the rows)");
                                                return found;
                                              });
      if (!line.empty()) lines += (lines.empty() ? "" : "\n") + line;
    }
    if (club::ClassMembers::Exists(folder)) {
      club::ClassMembers reg(folder, false, false);
      const std::string line = CheckCompanion(
          folder, reg.Table(), club::ClassMemberSchema().tags.size(), problems, [&](club::MemberTable& members) {
            std::vector<std::string> found;
            const std::vector<club::MemberFacts> facts = members.ReadAll();
            for (const club::Enrolment& e : reg.Rows())
              if (e.member < 1 || static_cast<size_t>(e.member) >= facts.size() ||
                  facts[static_cast<size_t>(e.member)].fingerprint != e.fingerprint)
                found.push_back(std::string(club::kClassMemberTableFile) + ": row " + std::to_string(e.row) + " (" +
                                e.className + ") is " + e.fingerprint.Describe(members.CodePage()) +
                                " but member record " + std::to_string(e.member) +
                                " is not (tatamix-admin class drop takes it out)");
            return found;
          });
      if (!line.empty()) lines += (lines.empty() ? "" : "\n") + line;
    }
  } catch (const club::ClubError& e) {
    problems.push_back(e.what());
  }
  return lines;
}

int RunCheck(const Args& args, std::ostream& out) {
  const std::optional<std::string> backup = args.Value("--backup");
  if (backup && (args.Value("--data") || args.Value("--table")))
    throw UsageError("--backup excludes --data and --table");
  TableLocation where = backup ? TableLocation{} : TableFromOptions(args);
  RejectOperands(args);
  const bool json = args.Flag("--json");
  if (backup) {
    // The last complete set: a scratch folder a crash left is never one.
    std::optional<std::filesystem::path> set = members::LatestBackupSet(*backup);
    if (!set) throw AdminError("no complete backup in " + *backup + " (a backup is a Tatamix-AAAAMMJJ-HHMMSS folder)");
    where = {*set / members::kMemberTableFile, true};
    if (!json) out << "backup " << set->string() << std::endl;
  }

  ProblemLines problems(out, json);
  // The flag as stored: opening clears it in memory when the index file is missing.
  bool flagged = false;
  if (std::ifstream in{where.path, std::ios::binary}) {
    char header[29] = {};
    flagged = in.read(header, sizeof header) && header[28] != 0;
  }
  std::unique_ptr<dbf::DbfFile> table;
  try {
    table = OpenIndexedTable(where.path, dbf::pmReadOnly, true);
  } catch (const AdminError& unusable) {
    // A table the engine abandons (a header length or record length of 0) is damage to report.
    if (!platform::FileExists(where.path)) throw;
    const std::string problem = Name(where.path) + ": " + OneLine(unusable.what());
    if (json)
      out << "{\"table\":" << JsonString(where.path.string()) << ",\"ok\":false,\"problems\":[" << JsonString(problem)
          << "]}" << std::endl;
    else
      out << problem << std::endl;
    return kExitFinding;
  } catch (const dbf::DbfError& e) {
    // The table alone may open: then the damage is in its index or its memo file.
    try {
      table = OpenTable(where.path, false, true);
    } catch (const dbf::DbfError& tableError) {
      const std::string problem = Name(where.path) + ": " + OneLine(tableError.what());
      if (json)
        out << "{\"table\":" << JsonString(where.path.string()) << ",\"ok\":false,\"problems\":["
            << JsonString(problem) << "]}" << std::endl;
      else
        out << problem << std::endl;
      return kExitFinding;
    }
    problems.push_back(Name(std::filesystem::path(table->FileName()).replace_extension(".mdx")) + ": " + e.what());
  }
  // What every other command refuses the table for comes first.
  for (const std::string& finding : table->StructureDamage()) problems.push_back(finding);
  const std::filesystem::path mdx = std::filesystem::path(table->FileName()).replace_extension(".mdx");
  const bool indexMissing = !platform::FileExists(mdx);
  if (indexMissing && (flagged || where.memberTable))
    problems.push_back(Name(table->FileName()) + ": " + (flagged ? "production index flag set but " : "") + Name(mdx) +
                       " is missing");
  // Another program's rewrite (GDAL packing the table) clears the flag: every command that
  // needs tag NOM then refuses the table.
  if (!indexMissing && !flagged && where.memberTable)
    problems.push_back(Name(table->FileName()) + ": production index flag not set, so " + Name(mdx) +
                       " is not its index (tatamix-admin reindex sets it again)");
  std::vector<std::string> layout = where.memberTable ? members::MemberFieldFindings(*table)
                                                      : members::FieldLayoutFindings(*table);
  for (const std::string& problem : layout) problems.push_back(problem);
  if (where.memberTable && table->MdxFile() != nullptr) {
    std::vector<std::string> tag = members::MemberTagFindings(*table);
    for (const std::string& problem : tag) problems.push_back(problem);
  }

  // The records, then each index file.
  TerminalProgress progress("tatamix-admin check", table->RecordCount());
  const int64_t asterisks = CheckRecords(*table, problems, progress);
  int64_t keys = 0;
  int tags = 0;
  const dbf::TableIndexes& owner = dbf::TableIndexes::Attach(*table);
  for (const auto& index : table->IndexFiles()) {
    dbf::IndexFile* file = owner.FileOf(index.get());
    if (file == nullptr) continue;
    dbf::IndexCheckReport report = file->Check();
    for (const std::string& problem : report.problems) problems.push_back(Name(file->FileName()) + ": " + problem);
    keys += report.keysChecked;
    tags += file->TagCount();
  }

  std::string registerLine;
  std::string gradeLine;
  std::string tableLines;  // the register's other tables: an "OK" line each
  if (where.memberTable) {
    const std::filesystem::path folder = where.path.parent_path();
    registerLine = CheckRegister(folder, problems);
    gradeLine = CheckGrades(folder, problems);
    for (const std::string& line :
         {CheckDocuments(folder, problems), CheckPayments(folder, problems), CheckFamilies(folder, problems),
          CheckAttendance(folder, problems)})
      if (!line.empty()) tableLines += line + "\n";
  }
  if (json) {
    dbf::MemoFile* memo = table->GetMemoFile();
    out << "{\"table\":" << JsonString(where.path.string()) << ",\"ok\":" << (problems.empty() ? "true" : "false")
        << ",\"records\":" << table->RecordCount()
        << ",\"memo_file\":" << (memo ? JsonString(std::filesystem::absolute(table->MemoFileName()).string()) : "null")
        << ",\"index_files\":" << table->IndexFiles().size() << ",\"tags\":" << tags << ",\"keys\":" << keys
        << ",\"asterisk_fields\":" << asterisks
        << ",\"problems\":[" << problems.Kept() << "]}" << std::endl;
    return problems.empty() ? kExitOk : kExitFinding;
  }
  if (!problems.empty()) return kExitFinding;
  out << "OK " << Name(table->FileName()) << ": " << table->RecordCount() << " records, "
      << (table->GetMemoFile() ? Name(table->MemoFileName()) : std::string("no memo file")) << ", "
      << table->IndexFiles().size() << " index files, " << tags << " tags, " << keys << " keys";
  if (asterisks > 0) out << ", " << asterisks << " numeric fields filled with * (read as empty)";
  out << std::endl;
  if (!registerLine.empty()) out << registerLine << std::endl;
  if (!gradeLine.empty()) out << gradeLine << std::endl;
  out << tableLines << std::flush;
  return kExitOk;
}

const platform::Option kOptions[] = {
    kDataOption,
    kTableOption,
    {"--backup", "FOLDER", "checks the last complete backup in FOLDER (the newest Tatamix-AAAAMMJJ-HHMMSS folder)"},
    {"--json", nullptr, "prints the verdict as one JSON object"},
};

}  // namespace

const Command kCheckCommand = {"check", "check [--data DIR | --table FILE.dbf | --backup FOLDER] [--json]",
                               "Verifies a table, its memo file and every index without changing them.",
                               "check --data /home/club/Tatamix", kOptions, RunCheck};

}  // namespace admin

/*
 * Checks an open member table against the member schema, checks its production index against the
 * known definition of tag NOM, and rebuilds that index. The findings functions return lines of
 * text, none when nothing is wrong, and VerifyMemberTable gathers them into a verdict before it
 * lets the index be read key by key. Both rebuild functions write the keys, flush, and then verify
 * again, throwing unless the verdict is sound. OpenMemberTableForRebuild restores the definition
 * of the tag but not its keys, so a rebuild has to follow it.
 */
#include "members/member_table_check.h"

#include <algorithm>

#include "dbf/index/table_indexes.h"
#include "dbf/index/index_file.h"
#include "dbf/memo_file.h"
#include "members/member_schema.h"
#include "platform/file.h"
#include "platform/text.h"

namespace members {
namespace {

constexpr uint8_t kDbaseFourWithMemo = 0x8B;  // version byte of a dBase IV table with memos

std::string Name(const std::filesystem::path& path) { return path.filename().string(); }

// Compares the letter stored in the table with the schema's kind. Either numeric letter, N or F,
// does for both number kinds, so a small integer kept in an F field is accepted.
bool LetterFits(const MemberField& field, const dbf::DbfFieldDef& def) {
  char letter = def.NativeFieldType();
  switch (field.kind) {
    case FieldKind::kText: return letter == 'C';
    case FieldKind::kDate: return letter == 'D';
    case FieldKind::kSmallInteger:
    case FieldKind::kFloating: return letter == 'N' || letter == 'F';
    case FieldKind::kMemo: return letter == 'M';
    case FieldKind::kBlob: return letter == 'B';
  }
  return false;
}

// May return null. MemberTagFindings turns that into a finding, which is why code that has seen it
// return no findings can use the pointer without a test.
dbf::IndexFile* ProductionIndex(dbf::DbfFile& table) { return dbf::TableIndexes::Attach(table).Production(); }

// Lets a key expression such as " nom " count as equal to NOM.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return platform::AsciiUpper(s);
}


}  // namespace

// Five findings give the first three joined by "; " and then "; and 2 more". Line breaks inside a
// finding become blanks so that the text stays on one line.
std::string TableVerdict::Summary() const {
  std::string text;
  size_t shown = std::min<size_t>(findings.size(), 3);
  for (size_t i = 0; i < shown; ++i) text += (i ? "; " : "") + findings[i];
  if (findings.size() > shown) text += "; and " + std::to_string(findings.size() - shown) + " more";
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// Walks the schema, not the table, so a field the schema does not know gets no finding of its own
// here. A missing field is reported once, without a type finding.
std::vector<std::string> MemberFieldFindings(const dbf::DbfFile& table) {
  std::vector<std::string> findings;
  const std::string name = Name(table.FileName());
  for (const MemberField& field : MemberFields()) {
    const dbf::DbfFieldDef* def = table.FieldByName(field.name);
    if (def == nullptr) {
      findings.push_back(name + ": field " + std::string(field.name) + " is missing");
    } else if (!LetterFits(field, *def)) {
      findings.push_back(name + ": field " + std::string(field.name) + " has type " +
                         std::string(1, def->NativeFieldType()) + ", not " + std::string(1, field.letter));
    }
  }
  std::vector<std::string> layout = FieldLayoutFindings(table);
  findings.insert(findings.end(), layout.begin(), layout.end());
  return findings;
}

std::vector<std::string> FieldLayoutFindings(const dbf::DbfFile& table) {
  std::vector<std::string> findings;
  const dbf::DbfFieldDefs& defs = table.FieldDefs();
  // The count starts at 1 because the first byte of a dBase record is its deletion mark. Fields of
  // 10 and 5 bytes at offsets 1 and 11 end at 16, which must equal the record size.
  int64_t end = 1;
  for (int i = 0; i < defs.Count(); ++i) {
    end = std::max<int64_t>(end, defs[i].Offset() + defs[i].Size());
    // An earlier position for the same name means a repeat: with fields A, B, A the third has i =
    // 2 but is found at 0.
    if (defs.IndexOf(defs[i].FieldName()) < i)
      findings.push_back(Name(table.FileName()) + ": field " + std::to_string(i + 1) + " repeats the name " +
                         defs[i].FieldName());
  }
  if (end != table.RecordSize())
    findings.push_back(Name(table.FileName()) + ": its " + std::to_string(defs.Count()) + " fields fill " +
                       std::to_string(end) + " bytes of records of " + std::to_string(table.RecordSize()) + " bytes");
  return findings;
}

// A missing index or tag returns at once, as there is no definition to compare. Otherwise the
// differences in expression, options and key are collected together.
std::vector<std::string> MemberTagFindings(dbf::DbfFile& table) {
  std::vector<std::string> findings;
  dbf::IndexFile* index = ProductionIndex(table);
  if (index == nullptr)
    return {Name(table.FileName()) + ": the production index " + std::string(kMemberIndexFile) + " is not open"};
  const std::string mdx = Name(index->FileName());
  int tag = index->FindTag(kMemberIndexTag);
  if (tag < 0) return {mdx + ": tag " + kMemberIndexTag + " is missing"};
  dbf::TagInfo info = index->GetTagInfo(tag);
  const std::string prefix = mdx + ": tag " + kMemberIndexTag + " ";
  if (Trimmed(info.expression) != kMemberIndexTag)
    findings.push_back(prefix + "has the key expression \"" + info.expression + "\", not " + kMemberIndexTag);
  // Tested for equality, so an extra option bit beside ixExpression is a finding. With several
  // bits set the message names one, distinct before unique.
  if (info.options != dbf::ixExpression)
    findings.push_back(prefix + "is marked " +
                       std::string(info.options & dbf::ixPrimary  ? "distinct"
                                   : info.options & dbf::ixUnique ? "unique"
                                                                  : "descending") +
                       ", which would leave members out of the list or reverse it");
  const dbf::DbfFieldDef* nom = table.FieldByName(kMemberIndexTag);
  // The key is as wide as field NOM but at most 100 bytes: a width of 30 expects 30, a width of
  // 120 expects 100. If the field is missing, 100 is expected.
  int width = nom ? std::min(nom->Size(), 100) : 100;
  if (info.keyType != 'C' || info.keyLength != width)
    findings.push_back(prefix + "holds keys of type " + std::string(1, info.keyType) + " and " +
                       std::to_string(info.keyLength) + " bytes, not C and " + std::to_string(width));
  return findings;
}

TableVerdict VerifyMemberTable(dbf::DbfFile& table, const dbf::IndexFile::RecordVisitor& onRecord) {
  TableVerdict verdict;
  verdict.findings = MemberFieldFindings(table);
  // Set before the tag findings are added, so it stands for trouble in the fields alone, which a
  // new index cannot cure.
  verdict.tableDamaged = !verdict.findings.empty();
  std::vector<std::string> tag = MemberTagFindings(table);
  verdict.findings.insert(verdict.findings.end(), tag.begin(), tag.end());
  // Returning here keeps the code below from using a null index or a tag of another definition.
  // `keys` stays 0 and `onRecord` is not called.
  if (!verdict.findings.empty()) {
    verdict.state = TableState::kDamaged;
    return verdict;
  }
  dbf::IndexFile* index = ProductionIndex(table);
  dbf::IndexCheckReport report = index->Check(onRecord);
  verdict.keys = report.keysChecked;
  for (const std::string& problem : report.problems) verdict.findings.push_back(Name(index->FileName()) + ": " + problem);
  // Damage outranks staleness: a report with both is kDamaged. A report that is Ok leaves the
  // state at its initial kSound.
  if (report.Damaged())
    verdict.state = TableState::kDamaged;
  else if (!report.Ok())
    verdict.state = TableState::kStale;
  return verdict;
}

std::unique_ptr<dbf::DbfFile> OpenMemberTableForRebuild(const std::filesystem::path& tablePath) {
  if (!platform::FileExists(tablePath))
    throw dbf::DbfError(dbf::DbfMessage::kFileNotFound, std::filesystem::absolute(tablePath).string());
  auto table = std::make_unique<dbf::DbfFile>(tablePath);
  table->SetMode(dbf::pmExclusiveOpen);
  // An index file that cannot be read is replaced by an empty one; other failures stand.
  dbf::TableIndexes& indexes = dbf::TableIndexes::Attach(*table);
  indexes.SetReplaceUnreadable(true);
  table->Open();
  if (table->ForceClose()) throw dbf::DbfError(dbf::DbfMessage::kInvalidDbfFile);
  if (dbf::IndexFile* index = ProductionIndex(*table)) {
    // A tag NOM of another definition gives way to the known one.
    if (index->FindTag(kMemberIndexTag) >= 0 && !MemberTagFindings(*table).empty()) index->RemoveTag(kMemberIndexTag);
  }
  // Asked for whether or not the tag was there before; the test that follows confirms that the
  // index and its tag now exist.
  indexes.OpenIndex(kMemberIndexTag, kMemberIndexTag, dbf::ixExpression, false);
  if (ProductionIndex(*table) == nullptr || ProductionIndex(*table)->FindTag(kMemberIndexTag) < 0)
    throw dbf::DbfError("Cannot create the index tag " + std::string(kMemberIndexTag) + " in " +
                        std::filesystem::path(tablePath).replace_extension(".mdx").string() + ".");
  // A program that rewrote the table (GDAL when it packs) keeps the records and memos but
  // writes version 0x03 and no production index flag: the index is not the table's then,
  // and the memos' dBase IV headers are not read. Both come back here.
  const dbf::MemoFile* memo = table->GetMemoFile();
  const bool headedMemo = memo != nullptr && memo->HeadedValues();
  const uint8_t* h = table->Header();
  // The header is rewritten only when one of these bytes needs it. The version byte is left alone
  // when the table has no memo file or its memo values have no headers.
  if (h[28] == 0 || (headedMemo && h[0] != kDbaseFourWithMemo)) {
    table->RewriteHeader([&](uint8_t* header) {
      header[28] = 1;
      if (headedMemo) header[0] = kDbaseFourWithMemo;
    });
  }
  return table;
}

void RebuildMemberTag(dbf::DbfFile& table) {
  dbf::IndexFile* index = ProductionIndex(table);
  // With findings already present, VerifyMemberTable returns before reading keys, so the error
  // carries the definition problems.
  if (index == nullptr || !MemberTagFindings(table).empty()) throw dbf::DbfDamageError(VerifyMemberTable(table).Summary());
  table.RebuildIndex(index, kMemberIndexTag);
  // Flushed before WriteError() is asked, so that a failure in writing out the last pages is seen
  // too.
  index->Flush();
  if (index->WriteError()) throw dbf::DbfWriteError(dbf::DbfMessage::kWriteIndexError);
  TableVerdict verdict = VerifyMemberTable(table);
  if (verdict.state != TableState::kSound) throw dbf::DbfDamageError(verdict.Summary());
}

int64_t RebuildMemberIndex(const std::filesystem::path& tablePath) {
  std::unique_ptr<dbf::DbfFile> table = OpenMemberTableForRebuild(tablePath);
  // Not null: OpenMemberTableForRebuild throws when it ends without a production index holding the
  // tag.
  dbf::IndexFile* index = ProductionIndex(*table);
  table->RebuildIndex(index, "");
  index->Flush();
  if (index->WriteError()) throw dbf::DbfWriteError(dbf::DbfMessage::kWriteIndexError);
  TableVerdict verdict = VerifyMemberTable(*table);
  if (verdict.state != TableState::kSound) throw dbf::DbfDamageError(verdict.Summary());
  // Closed after the verdict is known. The number of keys lives in `verdict`, so it can still be
  // returned.
  table->Close();
  return verdict.keys;
}

}  // namespace members

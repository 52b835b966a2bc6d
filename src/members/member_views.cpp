/*
 * Sets up dataset views over the member table and collects the different texts of one field.
 * ConfigureMemberView ties folder, table, index and fields to a dataset, and must run before the
 * dataset is opened; MemberViews and StoredTexts both go through it. MemberViews opens its main
 * view first and closes it last. StoredTexts uses a short-lived view of its own, so the positions
 * of the other two do not move.
 */
#include "members/member_views.h"

#include <algorithm>

#include "platform/locale.h"

#include "members/member_schema.h"

namespace members {
namespace {

data::FieldType ViewType(FieldKind kind) {
  switch (kind) {
    case FieldKind::kText:
      return data::FieldType::String;
    case FieldKind::kDate:
      return data::FieldType::Date;
    case FieldKind::kSmallInteger:
      return data::FieldType::Smallint;
    case FieldKind::kFloating:
      return data::FieldType::Float;
    case FieldKind::kMemo:
      return data::FieldType::Memo;
    case FieldKind::kBlob:
      return data::FieldType::Blob;
  }
  return data::FieldType::Unknown;
}

// Passes a width for text fields; the other kinds get 0.
void AddMemberField(dbf::DbfDataset& view, const MemberField& field) {
  view.AddField(std::string(field.name), ViewType(field.kind), field.kind == FieldKind::kText ? field.width : 0);
}

}  // namespace

void ConfigureMemberView(dbf::DbfDataset& view, const std::filesystem::path& dataFolder,
                         std::initializer_list<const char*> fieldNames) {
  view.SetFilePath(dataFolder.string());
  view.SetTableName(kMemberTableFile);
  view.SetTableLevel(kMemberTableLevel);
  view.IndexDefs() = {dbf::DbfIndexDef{kMemberIndexTag, kMemberIndexTag, dbf::ixExpression, false}};
  view.SetIndexName(kMemberIndexTag);
  if (fieldNames.size() == 0) {
    for (const MemberField& field : MemberFields()) AddMemberField(view, field);
  } else {
    // The names must be in the member schema, since the result of the lookup is dereferenced
    // without a test.
    for (const char* name : fieldNames) AddMemberField(view, *FindMemberField(name));
  }
}

// The data source takes a plain pointer to the main view, which works because dbf1_ is declared,
// and so built, before it. The views are configured here but stay closed until Open().
MemberViews::MemberViews(const std::filesystem::path& dataFolder)
    : dbf1_(std::make_unique<dbf::DbfDataset>()),
      dbfCopy_(std::make_unique<dbf::DbfDataset>()),
      dataSource1_(std::make_unique<data::DataSource>(dbf1_.get())) {
  ConfigureMemberView(*dbf1_, dataFolder);
  // Listed one by one because an initializer_list cannot be made from an array. A field added to
  // kExportFields must be added here as well.
  ConfigureMemberView(*dbfCopy_, dataFolder,
                      {kExportFields[0], kExportFields[1], kExportFields[2], kExportFields[3], kExportFields[4],
                       kExportFields[5], kExportFields[6]});
}

MemberViews::~MemberViews() {
  // The data source goes first, as it points to the main view.
  dataSource1_.reset();
  dbfCopy_.reset();
  dbf1_.reset();
}

void MemberViews::Open() {
  dbf1_->Open();
  try {
    dbfCopy_->Open();
  } catch (...) {  // both views open or neither, whatever stopped the second
    dbf1_->Close();
    throw;
  }
}

void MemberViews::CloseUntouched() {
  dbfCopy_->CloseUntouched();
  dbf1_->CloseUntouched();
}

void MemberViews::Close() {
  dbfCopy_->Close();
  dbf1_->Close();
}

std::vector<std::string> StoredTexts(const std::filesystem::path& dataFolder, const char* field) {
  dbf::DbfDataset view;
  ConfigureMemberView(view, dataFolder, {field});
  view.SetReadOnly(true);
  view.Open();
  std::vector<std::string> texts;
  {
    // The inner block ends the disabler's life before the view is closed.
    data::ControlsDisabler still(view);
    for (view.First(); !view.Eof(); view.Next()) {
      std::string text = view.FieldAt(0).Text();
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (!text.empty()) texts.push_back(std::move(text));
    }
  }
  view.Close();
  std::sort(texts.begin(), texts.end(),
            [](const std::string& a, const std::string& b) { return platform::AnsiCompare(a, b, true) < 0; });
  // unique() drops equal neighbours only, so it needs the sort above and the same comparison.
  // "Lyon  ", "Paris", "Lyon" gives "Lyon", "Paris".
  texts.erase(std::unique(texts.begin(), texts.end(),
                          [](const std::string& a, const std::string& b) { return platform::AnsiCompare(a, b, true) == 0; }),
              texts.end());
  return texts;
}

}  // namespace members

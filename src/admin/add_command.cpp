// add: one record from FIELD=VALUE arguments, values as the program shows them (dates
// dd/MM/yyyy, decimal comma) or as dump prints them (ISO dates, decimal point), so a dumped
// record can be added back. Every value is checked before anything is written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>

#include "admin/admin_command.h"
#include "members/member_table_check.h"
#include "platform/codepage.h"
#include "platform/locale.h"
#include "platform/numbers.h"
#include "platform/regional.h"
#include "platform/text_fit.h"

namespace admin {
namespace {

// Turns FIELD=VALUE arguments into one new record in two passes. Parse checks each argument
// against a table opened for reading and keeps the outcome in an Assignment; RunAdd then opens the
// dataset for writing, sets one field per Assignment and posts. The two passes meet only through
// the zero-based field index and the kind of value stored, so a kind added in Parse needs its
// branch in RunAdd. The posted record is read back from the table and printed as JSON.
struct Assignment {
  int field;
  std::optional<dbf::FieldValue> value;  // nullopt: null
  std::string memo;                       // memo-type fields: the value's bytes
  std::string text;                       // the value as given (UTF-8)
};

bool FitsFixed(double x, int width, int decimals) {
  const std::string text = platform::FormatFixedPoint(x, decimals);
  return !text.empty() && static_cast<int>(text.size()) <= width;
}

// An unknown word gives nullopt, which keeps it apart from a valid false.
std::optional<bool> ParseLogical(std::string text) {
  text = platform::AnsiUpperCase(text);
  for (const char* t : {"T", "TRUE", "VRAI", "O", "OUI", "Y", "YES"})
    if (text == t) return true;
  for (const char* f : {"F", "FALSE", "FAUX", "N", "NON", "NO"})
    if (text == f) return false;
  return std::nullopt;
}

// An ISO date as dump prints it ("2012-03-14", "2012-03-14T08:30:00") in the program's form
// ("14/03/2012 08:30:00"), for the one date parser; any other text as it is.
std::string ProgramDate(const std::string& text) {
  auto digits = [&text](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
      if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  if (!digits(0, 4) || text.size() < 10 || text[4] != '-' || !digits(5, 2) || text[7] != '-' || !digits(8, 2))
    return text;
  if (text.size() > 10 && text[10] != 'T' && text[10] != ' ') return text;
  return text.substr(8, 2) + "/" + text.substr(5, 2) + "/" + text.substr(0, 4) +
         (text.size() > 10 ? " " + text.substr(11) : std::string());
}

// A number with a decimal point, as dump prints it, in the program's form with a comma.
std::string ProgramNumber(std::string text) {
  if (text.find(',') == std::string::npos) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// Text reaches the table through the program's code page: what either page lacks takes its
// usual stand-in, and a character neither holds is refused rather than stored as "?".
std::string FitToTable(const dbf::DbfFile& table, const dbf::DbfFieldDef& def, const std::string& utf8) {
  const int cp = table.UseCodePage();
  platform::FittedText fitted = platform::IsCodePageInstalled(cp)
                                    ? platform::FitTextToCodePages(utf8, {platform::kAnsiCodePage, cp})
                                    : platform::FitTextToCodePages(utf8, {platform::kAnsiCodePage});
  if (!fitted.ok())
    throw UsageError("character \"" + platform::Utf8Of(fitted.refused) + "\" (" + platform::CodePointName(fitted.refused) +
                     ") of " + def.FieldName() + " has no place in the table's code page; type it another way");
  return fitted.text;
}

Assignment Parse(const dbf::DbfFile& table, const std::string& name, const std::string& text) {
  int index = table.FieldIndex(name);
  if (index < 0) throw UsageError("no field " + name + " in the table");
  const dbf::DbfFieldDef& def = table.FieldDefs()[index];
  if (def.IsLockField()) throw UsageError(name + " is not a data field");
  Assignment a{index, std::nullopt, {}, text};
  if (text.empty()) return a;
  auto bad = [&](const char* kind) { return UsageError("\"" + text + "\" is not " + kind + " for " + def.FieldName()); };
  switch (def.NativeFieldType()) {
    case 'C': {
      a.text = FitToTable(table, def, text);
      std::string bytes = Utf8ToTableText(table, a.text);
      if (bytes.size() > static_cast<size_t>(def.Size()))
        throw UsageError("value of " + def.FieldName() + " longer than " + std::to_string(def.Size()) + " characters");
      a.value = bytes;
      return a;
    }
    case 'M':
      a.text = FitToTable(table, def, text);
      a.memo = Utf8ToTableText(table, a.text);
      return a;
    case 'B':
    case 'G': {
      if (text[0] != '@') throw UsageError("binary field " + def.FieldName() + " takes @FILE");
      std::ifstream in(text.substr(1), std::ios::binary);
      if (!in) throw AdminError("cannot read " + text.substr(1));
      a.memo.assign(std::istreambuf_iterator<char>(in), {});
      return a;
    }
    case 'L': {
      auto b = ParseLogical(text);
      if (!b) throw bad("a logical value");
      a.value = *b;
      return a;
    }
    case 'D':
    case 'T':
    case '@': {
      const std::string date = ProgramDate(text);
      auto dt = def.NativeFieldType() == 'D' ? platform::ParseDate(date) : platform::ParseDateTime(date);
      if (!dt) throw bad("a date (dd/MM/yyyy or yyyy-mm-dd)");
      a.value = *dt;  // written as a platform date-time
      return a;
    }
    default: break;
  }
  auto number = platform::ParseFloat(ProgramNumber(text));
  if (!number || !std::isfinite(*number)) throw bad("a number");
  dbf::FieldType type = def.GetFieldType();
  bool integer = type == dbf::ftSmallint || type == dbf::ftInteger || type == dbf::ftLargeint || type == dbf::ftAutoInc;
  if (integer && std::trunc(*number) != *number) throw bad("an integer");
  if (def.IsBinary()) {
    if (integer && std::fabs(*number) > 2147483647.0) throw bad("a 32-bit integer");
  } else if (!FitsFixed(*number, def.Size(), def.Precision())) {
    throw UsageError(text + " does not fit in " + def.FieldName());
  }
  if (integer) a.value = static_cast<int64_t>(*number);
  else a.value = *number;
  return a;
}

int RunAdd(const Args& options, std::ostream& out) {
  TableLocation where = TableFromOptions(options);
  const std::filesystem::path& path = where.path;
  const std::vector<std::string>& args = options.Operands();
  if (args.empty()) throw UsageError("no FIELD=VALUE given");

  std::vector<Assignment> assignments;
  {
    auto table = OpenTable(path, false);
    std::set<int> seen;
    for (const std::string& arg : args) {
      size_t eq = arg.find('=');
      if (eq == std::string::npos || eq == 0) throw UsageError("expected FIELD=VALUE, got \"" + arg + "\"");
      Assignment a = Parse(*table, arg.substr(0, eq), arg.substr(eq + 1));
      if (!seen.insert(a.field).second) throw UsageError("field " + arg.substr(0, eq) + " given twice");
      if (table->FieldDefs()[a.field].IsMemo() && !a.memo.empty() && !table->GetMemoFile())
        throw AdminError("the table has no memo file");
      assignments.push_back(std::move(a));
    }
  }

  // Written through the dataset, as the program posts a new member: text goes from the
  // program's code page to the table's, the index tags follow the new record.
  auto view = OpenDataset(where, true);
  dbf::DbfFile& table = *view->GetDbfFile();
  if (where.memberTable) {
    // Keys added to a damaged index (entries past a table cut short) would point at the new
    // member from where other members were.
    members::TableVerdict verdict = members::VerifyMemberTable(table);
    if (verdict.state == members::TableState::kDamaged) {
      view->CloseUntouched();  // not even the end mark or the date
      throw AdminError(verdict.Summary() + "; nothing was added" +
                       (verdict.tableDamaged ? "" : " (tatamix-admin reindex rebuilds the index)"));
    }
  }
  view->Append();
  for (const Assignment& a : assignments) {
    data::Field* field = nullptr;
    for (int i = 0; i < view->FieldCount() && field == nullptr; ++i)
      if (view->FieldAt(i).FieldNo() == a.field + 1) field = &view->FieldAt(i);
    if (field == nullptr) throw AdminError("no field " + table.FieldDefs()[a.field].FieldName() + " in the view");
    const dbf::DbfFieldDef& def = table.FieldDefs()[a.field];
    if (def.IsMemo()) {
      if (a.memo.empty()) field->Clear();
      else if (def.NativeFieldType() == 'M') field->SetAsString(platform::FromUtf8(platform::kAnsiCodePage, a.text));
      else field->SetAsString(a.memo);
    } else if (!a.value) {
      field->Clear();
    } else if (def.NativeFieldType() == 'C') {
      field->SetAsString(platform::FromUtf8(platform::kAnsiCodePage, a.text));
    } else if (const auto* b = std::get_if<bool>(&*a.value)) {
      field->SetAsBoolean(*b);
    } else if (def.NativeFieldType() == 'D' || def.NativeFieldType() == 'T' || def.NativeFieldType() == '@') {
      field->SetAsDateTime(data::DateTime{std::get<double>(*a.value)});
    } else if (const auto* i = std::get_if<int64_t>(&*a.value)) {
      field->SetAsInteger(*i);
    } else {
      field->SetAsFloat(std::get<double>(*a.value));
    }
  }
  view->Post();
  int32_t recNo = view->PhysicalRecNo();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  if (!table.ReadRecord(recNo, record.data())) throw AdminError("cannot read back record " + std::to_string(recNo));
  out << RecordJson(table, recNo, record.data()) << std::endl;
  return 0;
}

const platform::Option kOptions[] = {kDataOption, kTableOption};

}  // namespace

const Command kAddCommand = {"add", "add [--data DIR | --table FILE.dbf] FIELD=VALUE...",
                             "Appends one record and prints it as dump does.",
                             "add NOM=DUPONT PRENOM=Marie NAISSANCE=14/03/2012 SEXE=Féminin", kOptions, RunAdd};

}  // namespace admin

// assoc: the association record through the association engine.
#include "admin/assoc_command.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "admin/admin_command.h"
#include "admin/json_text.h"
#include "association/alp_file.h"
#include "association/association_schema.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/locale.h"
#include "platform/numbers.h"
#include "platform/regional.h"
#include "platform/text_fit.h"

namespace admin {
namespace {

using association::AlpFile;
using association::AlpResult;
using association::FieldDef;
using association::Value;

using AssocError = AdminError;

// Field names as the dataset shows them: a repeated name gets "_1", "_2", ...
std::vector<std::string> ShownNames(const AlpFile& file) {
  // The result runs parallel to Fields(), one name per field in the same order; RecordJson and Run
  // both index it by field number minus 1.
  std::vector<std::string> names;
  for (const FieldDef& f : file.Fields()) {
    std::string name = f.name;
    auto taken = [&names](const std::string& n) {
      for (const auto& x : names)
        if (platform::AnsiCompare(x, n, true) == 0) return true;
      return false;
    };
    // The suffix is put on the original name each time, not on the last attempt. Three fields
    // called NOM become NOM, NOM_1 and NOM_2; the third tries NOM_1, finds it taken and moves on.
    for (int i = 1; taken(name); ++i) name = f.name + "_" + std::to_string(i);
    names.push_back(name);
  }
  return names;
}

bool IsDateKind(association::FieldKind k) {
  return k == association::fkDate || k == association::fkTime || k == association::fkDateTime;
}

// Turns one value into a JSON token. A blank field and an invalid date both print as null, so the
// output does not tell them apart.
std::string ValueJson(const FieldDef& field, const Value& v) {
  if (std::holds_alternative<std::monostate>(v) || std::holds_alternative<association::InvalidDate>(v)) return "null";
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) {
    // Dates, times and plain numbers all arrive as double, so the field's kind decides how to
    // print them. Pure dates are taken out first because IsDateKind is true for them too.
    if (field.kind == association::fkDate) {
      platform::Date date = platform::DecodeDate(*d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
      return JsonString(buf);
    }
    if (IsDateKind(field.kind)) {
      return JsonString(field.kind == association::fkTime ? platform::FormatTime(*d) : platform::FormatDateTime(*d));
    }
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(*d)) return "null";
    return platform::FormatGeneral(*d, 15);
  }
  // Text is the one alternative left. A new type added to Value needs its own branch above, or
  // this std::get throws.
  return JsonString(platform::AnsiToUtf8(std::get<std::string>(v)));
}

std::string RecordJson(const AlpFile& file, const std::vector<uint8_t>& data) {
  std::vector<std::string> names = ShownNames(file);
  std::string out = "{";
  for (const FieldDef& f : file.Fields()) {
    Value v;
    AlpResult r = file.GetField(f.number, data, v);
    if (r != AlpResult::kOk) throw AssocError(association::ResultMessage(r));
    if (out.size() > 1) out += ",";
    // Field numbers start at 1 and the names at index 0, hence the subtraction.
    out += JsonString(platform::AnsiToUtf8(names[static_cast<size_t>(f.number - 1)])) + ":" + ValueJson(f, v);
  }
  return out + "}";
}

// VALUE for `field`, as the program's texts read it (decimal comma, dd/MM/yyyy dates).
// Text reaches the table through the program's code page and the table's: what either lacks
// takes its usual stand-in, as in the association window's boxes, and a character neither
// holds nor replaces is refused with their message rather than stored as "?".
std::string FitToTable(const AlpFile& file, const std::string& utf8) {
  platform::FittedText fitted = platform::FitText(utf8, [&file](char32_t c) {
    return platform::CodePageHolds(platform::kAnsiCodePage, c) &&
           file.KeepsText(platform::Utf8ToAnsi(platform::Utf8Of(c)));
  });
  if (!fitted.ok()) throw UsageError(platform::RefusedCharacterMessage(fitted.refused));
  return platform::Utf8ToAnsi(fitted.text);
}

// The empty text is handled before the kinds are looked at, so NAME= blanks a field of any kind
// that Run lets through, even one the default case below refuses to set.
Value ParseValue(const AlpFile& file, const FieldDef& field, const std::string& name, const std::string& utf8) {
  if (utf8.empty()) return Value{};
  auto bad = [&]() { return UsageError("invalid value for " + name + ": " + utf8); };
  switch (field.kind) {
    case association::fkString: {
      std::string ansi = FitToTable(file, utf8);
      // The length is measured after conversion, in the bytes to be stored. "Zoé" takes 4 bytes in
      // UTF-8 but 3 in a single-byte page, so it fits a field of length 3.
      if (ansi.size() > field.length)
        throw UsageError(name + " holds at most " + std::to_string(field.length) + " characters");
      return ansi;
    }
    case association::fkSmallInt:
    case association::fkInteger:
    case association::fkWord:
    // Run turns this kind away before it calls ParseValue, so no counter is set through this case.
    case association::fkAutoInc: {
      auto v = platform::ParseInteger(utf8);
      if (!v) throw bad();
      return *v;
    }
    case association::fkFloat:
    case association::fkCurrency: {
      auto v = platform::ParseFloat(utf8);
      if (!v) throw bad();
      return *v;
    }
    case association::fkLogical:
      // Only these four spellings are taken, and case matters: "TRUE" or "vrai" is an invalid
      // value.
      if (utf8 == "true" || utf8 == "Vrai") return true;
      if (utf8 == "false" || utf8 == "Faux") return false;
      throw bad();
    case association::fkDate:
    case association::fkDateTime: {
      auto v = field.kind == association::fkDate ? platform::ParseDate(utf8) : platform::ParseDateTime(utf8);
      if (!v) throw bad();
      return *v;
    }
    default:
      // Times end up here as well: ValueJson can print them, but there is no parsing for them.
      throw UsageError(name + " cannot be changed from the command line");
  }
}

// The assignments are split before the table is opened, so a malformed argument ends the command
// without touching the file. The same path then serves showing and changing; an empty list of
// changes means show.
int Run(const Args& args, std::ostream& out) {
  const std::filesystem::path path = DataFolder(args) / association::kAssociationTableFile;
  std::vector<std::pair<std::string, std::string>> changes;
  for (const std::string& a : args.Operands()) {
    // The split is at the first '=', so NOTE=a=b gives the field NOTE the value "a=b". A leading
    // '=' leaves no field name and is refused.
    size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("expected FIELD=VALUE, got " + a);
    changes.emplace_back(a.substr(0, eq), a.substr(eq + 1));
  }

  AlpFile file;
  AlpResult r = file.Open(path, changes.empty(), false);
  if (r != AlpResult::kOk) throw AssocError(path.string() + ": " + association::ResultMessage(r));
  // A change reads the record under the change lock, so that another process's change made
  // meanwhile is kept and only the fields named here are replaced.
  association::ChangeLock lock(file, !changes.empty());
  // The lock has to be held before Next reads the record. It is a local declared after the file,
  // so it lasts through the write and is destroyed before the file is.
  if ((r = lock.result()) != AlpResult::kOk) throw AssocError(path.string() + ": " + association::ResultMessage(r));
  std::vector<uint8_t> data(file.DataLength(), 0);
  r = file.Next(data);
  const bool hasRecord = r == AlpResult::kOk;
  // The end of the file on the first read is not an error; it means the table has no record yet.
  if (!hasRecord && r != AlpResult::kEndOfFile) throw AssocError(path.string() + ": " + association::ResultMessage(r));
  // The changes are then laid over a properly blank record, not over the zero bytes the buffer was
  // created with.
  if (!hasRecord) file.Blank(data);

  if (!changes.empty()) {
    std::vector<std::string> names = ShownNames(file);
    // The changes go into the buffer only, and the table is written once after the loop. If the
    // third of four assignments is invalid, the first two are not stored either.
    for (const auto& [name, value] : changes) {
      int number = 0;
      // The names compared are the shown ones, so the second of two fields called NOM is reached
      // as NOM_1. Since numbers start at 1, 0 can stand for "not found".
      for (size_t i = 0; i < names.size(); ++i)
        if (platform::AnsiCompare(names[i], platform::Utf8ToAnsi(name), true) == 0) number = static_cast<int>(i) + 1;
      if (number == 0) throw UsageError("no field " + name + " in " + path.string());
      const FieldDef& field = file.Fields()[static_cast<size_t>(number - 1)];
      if (field.kind == association::fkAutoInc) throw UsageError(name + " is read-only");
      r = file.PutField(number, ParseValue(file, field, name, value), data);
      if (r != AlpResult::kOk) throw UsageError("invalid value for " + name + ": " + value);
    }
    // The table holds one record; an empty one gets it added.
    r = hasRecord ? file.Update(data) : file.Append(data);
    if (r != AlpResult::kOk) throw AssocError(path.string() + ": " + association::ResultMessage(r));
  }
  if (!hasRecord && changes.empty()) {
    out << "{}" << std::endl;
    return 0;
  }
  // After a change this prints the buffer that was just stored; the record is not read again.
  out << RecordJson(file, data) << std::endl;
  return 0;
}

const platform::Option kOptions[] = {kDataOption};

}  // namespace

const Command kAssocCommand = {"assoc", "assoc [--data DIR] [FIELD=VALUE...]",
                               "Prints the association's details, or changes the fields given and prints them.",
                               "assoc PRESIDE=\"Jean Martin\" PHONECLUB=0123456789", kOptions, Run};

// Reports through its return value and `err` instead of throwing, so a caller has to test the
// result. An existing file is left as it is.
int CreateAssociationTable(const std::filesystem::path& dataDir, std::ostream& err) {
  const std::filesystem::path path = dataDir / association::kAssociationTableFile;
  std::error_code ec;
  // With the error code, exists returns false on a failure instead of throwing. A folder that
  // cannot be examined therefore gets as far as the creation, whose result is reported below.
  if (std::filesystem::exists(path, ec)) {
    err << "tatamix-admin: " << path.string() << " already exists" << std::endl;
    return 2;
  }
  AlpResult r = association::CreateAssociationFile(path);
  if (r != AlpResult::kOk) {
    err << "tatamix-admin: " << path.string() << ": " << association::ResultMessage(r) << std::endl;
    return 2;
  }
  return 0;
}

}  // namespace admin

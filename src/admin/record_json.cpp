// Records as JSON objects. What does not change from record to record (field names, the
// code page's text as escaped UTF-8 per byte) is worked out once per table, and a record
// is appended to the caller's buffer: a dump allocates nothing per record.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "admin/admin_command.h"
#include "admin/sha256.h"
#include "dbf/dbf_bytes.h"
#include "platform/code_page_tables.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace admin {
namespace {

// Without a precision, std::to_chars writes the shortest digits that read back as the same double,
// and it ignores the locale: 12.5 gives 12.5, with a point even under French settings.
void AppendNumber(std::string& out, double d) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  if (ec == std::errc()) out.append(buffer, end);
  else out += "null";
}

template <typename Integer>
void AppendInteger(std::string& out, Integer i) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room and ec needs no test.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, i);
  out.append(buffer, end);
}

// Fills the buffer from the right, so short values get leading zeros: 7 in width 2 gives 07. The
// value must not be negative and the width must not exceed 8; digits beyond the width are dropped.
void AppendDigits(std::string& out, int value, int width) {
  char buffer[8];
  for (int i = width - 1; i >= 0; --i, value /= 10) buffer[i] = static_cast<char>('0' + value % 10);
  out.append(buffer, static_cast<size_t>(width));
}

void AppendDate(std::string& out, double dateTime, bool withTime) {
  platform::Date date = platform::DecodeDate(dateTime);
  out += '"';
  // Keeps AppendDigits within its limits. Other values go through snprintf, whose widths are
  // minimums, so a year of 12345 keeps its five digits.
  if (date.year >= 0 && date.year <= 9999 && date.month >= 0 && date.month <= 99 && date.day >= 0 && date.day <= 99) {
    AppendDigits(out, date.year, 4);
    out += '-';
    AppendDigits(out, date.month, 2);
    out += '-';
    AppendDigits(out, date.day, 2);
  } else {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    out += buffer;
  }
  if (withTime) {
    int h, m, s, ms;
    platform::DecodeTime(dateTime, h, m, s, ms);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "T%02d:%02d:%02d", h, m, s);
    out += buffer;
  }
  out += '"';
}

}  // namespace

RecordJsonWriter::RecordJsonWriter(dbf::DbfFile& table) : table_(table), codePage_(TableTextCodePage(table)) {
  if (const platform::CodePageTables* tables = platform::CodePageTables::For(codePage_)) {
    byteTables_ = true;
    for (int b = 0; b < 256; ++b) {
      std::string& text = escaped_[static_cast<size_t>(b)];
      char16_t unit = tables->Unit(static_cast<unsigned char>(b));
      // The characters JSON must escape, which are the controls, the quote (0x22) and the
      // backslash (0x5C), all lie below 0x60.
      if (unit < 0x60 && !JsonEscape(static_cast<unsigned char>(unit)).empty()) {
        text = JsonEscape(static_cast<unsigned char>(unit));
      } else {
        tables->AppendUtf8(std::string_view(reinterpret_cast<const char*>(&b), 1), text);
      }
      // Marks bytes whose JSON text is the byte itself, which AppendText may copy unchanged. A
      // letter A qualifies; a quote, which needs an escape, does not.
      same_[static_cast<size_t>(b)] = text.size() == 1 && static_cast<unsigned char>(text[0]) == b;
    }
  }
  const dbf::DbfFieldDefs& defs = table.FieldDefs();
  std::vector<std::string> names;
  for (int i = 0; i < defs.Count(); ++i) {
    const dbf::DbfFieldDef& def = defs[i];
    // Skipped fields still count in i, so Field::index stays the table's own field number although
    // fields_ may be shorter.
    if (def.IsLockField()) continue;
    // A repeated name gets a number, as the dataset names it: JSON keys must differ.
    std::string name = def.FieldName();
    // Each candidate is checked against all names taken so far: fields A, A2, A become A, A2, A3.
    for (int k = 2; std::find(names.begin(), names.end(), name) != names.end(); ++k)
      name = def.FieldName() + std::to_string(k);
    names.push_back(name);
    // The comma can be part of the key because Append writes _recno and _deleted before any field.
    // AppendText uses the byte tables, so they must be filled by now.
    std::string key = ",";
    AppendText(key, name);
    key += ':';
    fields_.push_back({i, def.GetFieldType(), def.NativeFieldType() == 'C', def.Offset(), def.Size(), key});
  }
}

// Without byte tables the whole text is converted at once; with them, each byte is looked up on
// its own.
void RecordJsonWriter::AppendText(std::string& out, std::string_view bytes) {
  if (!byteTables_) {
    AppendJsonString(out, platform::ToUtf8(codePage_, bytes));
    return;
  }
  out += '"';
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    size_t run = i;  // bytes that stay as they are go over in one piece
    while (run < n && same_[static_cast<unsigned char>(bytes[run])]) ++run;
    out.append(bytes.data() + i, run - i);
    // The increment steps past the escaped byte, so every pass moves on. For a"b the passes copy
    // a, add the escaped quote, then copy b.
    if (run < n) out += escaped_[static_cast<unsigned char>(bytes[run++])];
    i = run;
  }
  out += '"';
}

// value_ and memoBytes_ are reused from field to field and call to call, so a writer can serve
// only one call at a time.
void RecordJsonWriter::Append(int32_t recNo, const uint8_t* record, std::string& out) {
  out += "{\"_recno\":";
  AppendInteger(out, recNo);
  out += dbf::DbfFile::IsDeleted(record) ? ",\"_deleted\":true" : ",\"_deleted\":false";
  for (const Field& f : fields_) {
    out += f.key;
    if (f.plainText && f.type == dbf::ftString) {
      // The engine's reading of a C field as text: the bytes without their trailing blanks.
      const uint8_t* p = record + f.offset;
      std::string_view text(reinterpret_cast<const char*>(p), dbf::TrimmedLength(p, static_cast<size_t>(f.size)));
      if (text.empty()) out += "null";
      else AppendText(out, text);
      continue;
    }
    // On success value_ must hold the alternative that the switch expects for f.type, since
    // std::get throws on any other.
    if (!table_.GetFieldValue(f.index, f.type, &value_, record)) {
      out += "null";
      continue;
    }
    switch (f.type) {
      case dbf::ftString: AppendText(out, std::get<std::string>(value_)); break;
      case dbf::ftSmallint:
      case dbf::ftInteger:
      case dbf::ftWord:
      case dbf::ftAutoInc: AppendInteger(out, std::get<int32_t>(value_)); break;
      case dbf::ftLargeint: AppendInteger(out, std::get<int64_t>(value_)); break;
      case dbf::ftFloat:
      case dbf::ftCurrency: AppendNumber(out, std::get<double>(value_)); break;
      case dbf::ftBoolean: out += std::get<bool>(value_) ? "true" : "false"; break;
      case dbf::ftDate: AppendDate(out, dbf::DaysToDateTime(std::get<int32_t>(value_)), false); break;
      case dbf::ftDateTime: AppendDate(out, dbf::MSecsToDateTime(std::get<double>(value_)), true); break;
      case dbf::ftMemo:
      case dbf::ftBlob:
      case dbf::ftDBaseOle: {
        dbf::MemoFile* memo = table_.GetMemoFile();
        // The buffer still holds the previous memo. Clearing it makes a table without a memo file
        // end up as null, like an empty memo.
        memoBytes_.clear();
        if (memo) memo->ReadMemo(std::get<int32_t>(value_), memoBytes_);
        if (memoBytes_.empty()) {
          out += "null";
        } else if (f.type == dbf::ftMemo) {
          AppendText(out, memoBytes_);
        } else {
          out += "{\"size\":";
          AppendInteger(out, memoBytes_.size());
          out += ",\"sha256\":\"" + Sha256Hex(memoBytes_) + "\"}";
        }
        break;
      }
      default: out += "null"; break;
    }
  }
  out += '}';
}

// Builds the per-table data for a single record; for many records, keep one RecordJsonWriter and
// call Append.
std::string RecordJson(dbf::DbfFile& table, int32_t recNo, const uint8_t* record) {
  std::string out;
  RecordJsonWriter(table).Append(recNo, record, out);
  return out;
}

}  // namespace admin

/*
 * Gathers what the club's tables hold on one member and turns it into JSON. ReadMemberHoldings
 * reads the member record first, because its fingerprint is needed to recognise the member's rows
 * in the register tables it walks next. FieldsOf converts the raw records of both kinds to UTF-8
 * texts, following memo references where a field has one. HoldingsJson then works on the finished
 * structure alone, without going back to the files.
 */
#include "club/subject_access.h"

#include <algorithm>

#include "club/register_tables.h"
#include "dbf/memo_file.h"
#include "members/member_schema.h"
#include "platform/codepage.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// Strips the spaces and NUL bytes that pad fixed-width fields, at both ends; tabs and line breaks
// stay. A field of nothing but padding gives an empty string.
std::string Trim(std::string_view bytes) {
  size_t start = 0, end = bytes.size();
  while (start < end && (bytes[start] == ' ' || bytes[start] == '\0')) ++start;
  while (end > start && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) --end;
  return std::string(bytes.substr(start, end - start));
}

// Returns 0 for no memo: an empty text, more than ten characters, or anything but digits. The
// length limit also keeps std::stoll from throwing on overflow. "0000000012" gives 12.
int64_t BlockOf(const std::string& digits) {
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoll(digits);
}

// Every field of `record` as text; `photo` gets the bytes of a picture field.
std::vector<HeldField> FieldsOf(dbf::DbfFile& table, int codePage, const uint8_t* record, std::string* photo) {
  std::vector<HeldField> fields;
  for (int i = 0; i < table.FieldDefs().Count(); ++i) {
    const dbf::DbfFieldDef& def = table.FieldDefs()[i];
    if (def.FieldName() == dbf::DbfFile::kLockFieldName) continue;
    // The text starts empty and the field is listed whatever happens below, so a blank or unusable
    // value still shows that the field exists.
    HeldField field{def.FieldName(), def.NativeFieldType(), {}};
    const std::string bytes = Trim(table.FieldBytes(i, record));
    switch (field.type) {
      case 'D':
        // "19850312" becomes "12/03/1985"; a value of any other length leaves the text empty.
        if (bytes.size() == 8) field.text = bytes.substr(6, 2) + "/" + bytes.substr(4, 2) + "/" + bytes.substr(0, 4);
        break;
      case 'L':
        // Any other mark, such as "?" or a blank, leaves the text empty: unknown is not reported
        // as "Non".
        if (bytes == "T" || bytes == "t" || bytes == "Y" || bytes == "y") field.text = "Oui";
        if (bytes == "F" || bytes == "f" || bytes == "N" || bytes == "n") field.text = "Non";
        break;
      case 'M':
      case 'B':
      case 'G': {
        const int64_t block = BlockOf(bytes);
        dbf::MemoFile* memo = table.GetMemoFile();
        if (block <= 0 || memo == nullptr) break;
        std::string value;
        try {
          value = memo->ReadMemo(static_cast<int32_t>(block));
        } catch (const std::exception& e) {
          // An unreadable memo is reported inside its own field, so one damaged block does not
          // cost the member the rest of the copy.
          field.text = std::string("illisible : ") + e.what();
          break;
        }
        if (field.type == 'M') {
          field.text = platform::ToUtf8(codePage, value);
        } else {
          field.text = "image, " + std::to_string(value.size()) + " octets";
          // The first picture with bytes wins. The size is written above before the move, which
          // may empty the value. Register rows pass a null photo, so for them the size is all that
          // is kept.
          if (photo && photo->empty()) *photo = std::move(value);
        }
        break;
      }
      case 'C':
        field.text = platform::ToUtf8(codePage, bytes);
        break;
      case 'N':
      case 'F':
        // Decimals with a comma, as the program shows them.
        field.text = bytes;
        std::replace(field.text.begin(), field.text.end(), '.', ',');
        break;
      default:
        field.text = bytes;
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes fill 24 bits, cut into four groups of six; missing bytes count as zero and their
    // digits become "=". "Ma" gives n = 0x4D6100, hence the groups 19, 22, 4 and the text "TWE=".
    uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// A JSON string literal of UTF-8 text.
std::string Json(std::string_view utf8) {
  std::string out = "\"";
  // The unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be negative and
  // fall into the control-character branch.
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string FieldsJson(const std::vector<HeldField>& fields) {
  std::string out = "{";
  // A length above 1 means a field already follows the opening brace, so a comma is due.
  for (const HeldField& f : fields) out += (out.size() > 1 ? "," : "") + Json(f.name) + ":" + Json(f.text);
  return out + "}";
}

}  // namespace

std::string HoldingsJson(const MemberHoldings& held) {
  std::string out = "{\"member\":" + std::to_string(held.member) + ",\"fields\":" + FieldsJson(held.fields) +
                    ",\"photo\":" + (held.photo.empty() ? std::string("null") : Json(Base64(held.photo))) +
                    ",\"register\":{";
  for (size_t t = 0; t < held.tables.size(); ++t) {
    out += (t ? "," : "") + Json(held.tables[t].file) + ":[";
    for (size_t r = 0; r < held.tables[t].rows.size(); ++r)
      out += std::string(r ? "," : "") + "{\"_recno\":" + std::to_string(held.tables[t].rows[r].recNo) +
             ",\"fields\":" + FieldsJson(held.tables[t].rows[r].fields) + "}";
    out += "]";
  }
  out += "},\"files\":[";
  for (size_t i = 0; i < held.files.size(); ++i) out += (i ? "," : "") + Json(held.files[i]);
  return out + "]}\n";
}

// The last field bearing either name counts. Without a first name the surname stands alone, with
// no trailing space.
std::string MemberHoldings::Name() const {
  std::string surname, first;
  for (const HeldField& f : fields) {
    if (f.name == "NOM") surname = f.text;
    if (f.name == "PRENOM") first = f.text;
  }
  return first.empty() ? surname : surname + " " + first;
}

MemberHoldings ReadMemberHoldings(const fs::path& folder, int32_t recNo, const std::vector<const CompanionSchema*>* schemas) {
  MemberHoldings held;
  held.member = recNo;
  // Declared outside the block because the register search needs it after the member table has
  // been closed.
  Fingerprint print;
  {
    MemberTable members(folder, false);
    dbf::DbfFile& table = members.File();
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    if (recNo < 1 || !table.ReadRecord(recNo, record.data()))
      throw ClubError("there is no record " + std::to_string(recNo) + " in " +
                      (folder / members::kMemberTableFile).string() + "; give the number tatamix-admin dump shows (_recno)");
    print = members.Facts(recNo, record.data()).fingerprint;
    // A deletion mark alone is not enough to refuse: a marked record that still has a surname,
    // first name or birth date is read, since the club still holds it.
    if (print.surname.empty() && print.firstName.empty() && print.birth.empty() && dbf::DbfFile::IsDeleted(record.data()))
      throw ClubError("record " + std::to_string(recNo) + " is erased: the club holds nothing of it");
    held.fields = FieldsOf(table, members.CodePage(), record.data(), &held.photo);
  }
  for (const CompanionSchema* schema : schemas ? *schemas : RegisterSchemas()) {
    if (!schema->NamesMembers() || !CompanionTable::Exists(folder, *schema)) continue;
    auto table = CompanionTable::Open(folder, *schema, false, false);
    const LinkColumns link = LinkColumns::Of(*table);
    const int fileField = schema->fileField ? table->Field(schema->fileField) : -1;
    // The code page the file declares is used when it is installed; otherwise the OEM page is
    // assumed.
    const int own = table->File().FileCodePage();
    const int codePage = own != 0 && platform::IsCodePageInstalled(own) ? own : platform::kOemCodePage;
    HeldTable rows{schema->file, {}};
    table->ForEach([&](int32_t row, const uint8_t* record) {
      // The record number alone does not prove whose row it is, so the fingerprint stored in the
      // row must also agree with the member's by at least 2.
      if (link.Member(*table, record) != recNo || link.Print(*table, record).Agreement(print) < 2) return;
      rows.rows.push_back({row, FieldsOf(table->File(), codePage, record, nullptr)});
      if (fileField >= 0)
        if (std::string name = table->Text(record, fileField); !name.empty()) held.files.push_back(name);
    });
    // Tables without a matching row are left out altogether rather than listed empty.
    if (!rows.rows.empty()) held.tables.push_back(std::move(rows));
  }
  return held;
}

}  // namespace club

// Field variables and the DBF expression parser. A field name met while compiling becomes
// a variable over a FieldVar; EvaluateRecord refreshes every FieldVar from the record image
// and runs the list. String fields are either pointed at in place (raw) or copied trimmed
// and converted to the ANSI code page (filters), through a byte table for single-byte code
// pages so that no record allocates.
#include "dbf/expr/dbf_parser.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "dbf/dbf_bytes.h"
#include "dbf/expr/expr_functions.h"
#include "dbf/language_drivers.h"
#include "platform/codepage.h"

namespace dbf {

namespace {

bool IsMultiByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// Byte-for-byte conversion from a single-byte code page to the ANSI one; none when the
// page is the ANSI one or unknown (texts are then left as they are).
const std::array<uint8_t, 256>* AnsiByteMap(int fromCodePage) {
  if (fromCodePage <= 0 || fromCodePage == platform::kAnsiCodePage || IsMultiByteCodePage(fromCodePage))
    return nullptr;
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<std::array<uint8_t, 256>>> maps;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = maps.find(fromCodePage);
  if (it != maps.end()) return it->second.get();
  std::unique_ptr<std::array<uint8_t, 256>> map;
  if (platform::IsCodePageInstalled(fromCodePage)) {
    map = std::make_unique<std::array<uint8_t, 256>>();
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      std::string out = TranslateString(fromCodePage, platform::kAnsiCodePage, std::string_view(&byte, 1));
      (*map)[static_cast<size_t>(b)] = out.size() == 1 ? static_cast<uint8_t>(out[0]) : static_cast<uint8_t>('?');
    }
  }
  return maps.emplace(fromCodePage, std::move(map)).first->second.get();
}

bool InsideRecord(const DbfFieldDef& def, int32_t recordSize) {
  return def.Offset() >= 1 && def.Size() >= 0 && int64_t{def.Offset()} + def.Size() <= recordSize;
}

}  // namespace

// --- field variables ---

FieldVar::FieldVar(const DbfFile& file, const DbfFieldDef& def, int fieldIndex)
    : file_(file),
      fieldIndex_(fieldIndex),
      name_(def.FieldName()),
      type_(def.GetFieldType()),
      offset_(def.Offset()),
      size_(def.Size()) {}

AnsiStringFieldVar::AnsiStringFieldVar(const DbfFile& file, const DbfFieldDef& def, int fieldIndex)
    : StringFieldVar(file, def, fieldIndex),
      buffer_(static_cast<size_t>(def.Size()) + 1, '\0'),
      map_(AnsiByteMap(file.UseCodePage())),
      fromCodePage_(file.UseCodePage()),
      multiByte_(IsMultiByteCodePage(file.UseCodePage())) {
  text_ = buffer_.data();
}

void AnsiStringFieldVar::Refresh(const uint8_t* record) {
  char* out = buffer_.data();
  auto size = static_cast<size_t>(size_);
  std::memcpy(out, record + offset_, size);
  // Without the trailing blanks, but at least one character stays.
  size_t n = TrimmedLength(reinterpret_cast<const uint8_t*>(out), size);
  if (n == 0 && size > 0) n = 1;
  out[n] = '\0';
  if (map_) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>((*map_)[static_cast<unsigned char>(out[i])]);
  } else if (multiByte_ && n > 0) {
    int32_t written = TranslateString(fromCodePage_, platform::kAnsiCodePage, out, static_cast<int32_t>(n), out);
    if (written >= 0 && static_cast<size_t>(written) < n) out[written] = '\0';
  }
}

void IntegerFieldVar::Refresh(const uint8_t* record) {
  value_ = 0;
  if (file_.GetFieldValue(fieldIndex_, type_, &decoded_, record))
    if (auto* v = std::get_if<int32_t>(&decoded_)) value_ = *v;
}

void LargeIntFieldVar::Refresh(const uint8_t* record) {
  value_ = 0;
  if (file_.GetFieldValue(fieldIndex_, ftLargeint, &decoded_, record))
    if (auto* v = std::get_if<int64_t>(&decoded_)) value_ = *v;
}

void FloatFieldVar::Refresh(const uint8_t* record) {
  value_ = 0;
  if (file_.GetFieldValue(fieldIndex_, ftFloat, &decoded_, record))
    if (auto* v = std::get_if<double>(&decoded_)) value_ = *v;
}

void DateTimeFieldVar::Refresh(const uint8_t* record) {
  value_ = 0;
  // The table gives milliseconds on its own day scale; expressions count days from 1899.
  if (file_.GetFieldValue(fieldIndex_, ftDateTime, &decoded_, record))
    if (auto* v = std::get_if<double>(&decoded_); v && std::isfinite(*v)) value_ = MSecsToDateTime(*v);
  if (!std::isfinite(value_)) value_ = 0;
}

// --- the parser ---

DbfParser::DbfParser(const DbfFile* file) : file_(file) { RegisterWords(); }

DbfParser::~DbfParser() { ClearExpression(); }

void DbfParser::RegisterWords() { RegisterDbfWords(Words(), ignoreCase_, ArgSeparator()); }

void DbfParser::SetDbfFile(const DbfFile* file) {
  if (file == file_) return;
  ClearExpression();
  file_ = file;
}

void DbfParser::SetIgnoreCase(bool on) {
  if (on == ignoreCase_) return;
  ignoreCase_ = on;
  // The compiled list points at the words about to be discarded.
  ClearExpression();
  RegisterWords();
}

void DbfParser::SetRawStrings(bool on) {
  if (on == rawStrings_) return;
  rawStrings_ = on;
  ClearExpression();
  RegisterWords();
}

void DbfParser::ClearExpression() {
  ClearCompiled();
  for (auto& [name, var] : fieldVars_) RemoveWord(var->FieldName(), nullptr);
  fieldVars_.clear();
  expressionText_.clear();
  resultLength_ = 0;
  simpleField_ = false;
  simpleKind_ = ValueKind::vkUnknown;
}

void DbfParser::ResolveUnknownName(std::string_view name) {
  const DbfFieldDef* def = file_ ? file_->FieldByName(name) : nullptr;
  if (!def) throw DbfError(DbfMessage::kIndexBasedOnUnknownField, std::string(name));
  DefineField(name, *def);
}

void DbfParser::DefineField(std::string_view name, const DbfFieldDef& def) {
  const int index = file_->FieldIndex(def.FieldName());
  // A descriptor whose size reaches past the record cannot be read safely.
  if (index < 0 || !InsideRecord(def, file_->RecordSize()))
    throw DbfError(DbfMessage::kIndexBasedOnInvalidField, std::string(name));
  std::unique_ptr<FieldVar> var;
  switch (def.GetFieldType()) {
    case ftString:
    case ftBoolean: {
      if (rawStrings_)
        var = std::make_unique<RawStringFieldVar>(*file_, def, index);
      else
        var = std::make_unique<AnsiStringFieldVar>(*file_, def, index);
      // A raw field is copied over its whole width; a trimmed copy up to its zero byte, so
      // that NOM + PRENOM joins the two trimmed texts.
      AddStringVariable(name, static_cast<const char* const*>(var->ValueRef()), rawStrings_ ? def.Size() : -1);
      break;
    }
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
      var = std::make_unique<IntegerFieldVar>(*file_, def, index);
      AddIntegerVariable(name, static_cast<const int32_t*>(var->ValueRef()));
      break;
    case ftFloat:
      var = std::make_unique<FloatFieldVar>(*file_, def, index);
      AddFloatVariable(name, static_cast<const double*>(var->ValueRef()));
      break;
    case ftDate:
    case ftDateTime:
      var = std::make_unique<DateTimeFieldVar>(*file_, def, index);
      AddDateTimeVariable(name, static_cast<const double*>(var->ValueRef()));
      break;
    case ftLargeint:
      var = std::make_unique<LargeIntFieldVar>(*file_, def, index);
      AddLargeIntVariable(name, static_cast<const int64_t*>(var->ValueRef()));
      break;
    default:
      throw DbfError(DbfMessage::kIndexBasedOnInvalidField, std::string(name));
  }
  fieldVars_.emplace_back(std::string(name), std::move(var));
}

void DbfParser::Prepare(std::string_view expression) {
  ClearExpression();
  try {
    const DbfFieldDef* def = file_ ? file_->FieldByName(expression) : nullptr;
    if (def) {
      DefineField(expression, *def);
      simpleField_ = true;
      simpleKind_ = fieldVars_.back().second->ValueKind();
    } else {
      Compile(expression);
    }
    switch (ResultKind()) {
      case ValueKind::vkBoolean: resultLength_ = 1; break;
      case ValueKind::vkInteger: resultLength_ = 4; break;
      case ValueKind::vkLargeInt:
      case ValueKind::vkFloat:
      case ValueKind::vkDateTime: resultLength_ = 8; break;
      case ValueKind::vkString:
        if (simpleField_) {
          resultLength_ = fieldVars_.back().second->Size();
        } else {
          // Measured on a blank record.
          int32_t size = file_ ? file_->RecordSize() : 0;
          blankRecord_.assign(static_cast<size_t>(std::max<int32_t>(size, 1)), ' ');
          if (file_) file_->InitRecord(blankRecord_.data());
          EvaluateRecord(blankRecord_.data());
          resultLength_ = static_cast<int32_t>(Result().Text().size());
        }
        break;
      default: resultLength_ = 0; break;
    }
    if (resultLength_ > kMaxResultLength)
      throw DbfError(DbfMessage::kIndexResultTooLong, std::string(expression), resultLength_);
  } catch (...) {
    // Nothing stays prepared; the field variables go with the next Prepare.
    ClearCompiled();
    simpleField_ = false;
    simpleKind_ = ValueKind::vkUnknown;
    resultLength_ = 0;
    throw;
  }
  expressionText_ = std::string(expression);
}

const char* DbfParser::EvaluateRecord(const uint8_t* record) {
  for (auto& entry : fieldVars_) entry.second->Refresh(record);
  if (simpleField_) {
    const FieldVar& var = *fieldVars_.front().second;
    if (simpleKind_ == ValueKind::vkString) return *static_cast<const char* const*>(var.ValueRef());
    return static_cast<const char*>(var.ValueRef());
  }
  Evaluate();
  return ResultBuffer();
}

ValueKind DbfParser::ResultKind() const {
  if (simpleField_) return simpleKind_;
  return CustomExpressionParser::ResultKind();
}

char DbfParser::KeyType() const {
  switch (ResultKind()) {
    case ValueKind::vkString: return 'C';
    case ValueKind::vkInteger:
    case ValueKind::vkLargeInt:
    case ValueKind::vkFloat: return 'N';
    default: throw DbfError(DbfMessage::kInvalidIndexType);
  }
}

int32_t DbfParser::KeyLength(bool mdx) const {
  if (KeyType() == 'C') return resultLength_;
  return mdx ? 12 : 8;
}

void DbfParser::StringKey(const uint8_t* record, char* dest) {
  const char* result = EvaluateRecord(record);
  auto length = static_cast<size_t>(resultLength_);
  size_t n = 0;
  while (n < length && result[n] != '\0') ++n;
  std::memcpy(dest, result, n);
  std::memset(dest + n, ' ', length - n);
}

}  // namespace dbf

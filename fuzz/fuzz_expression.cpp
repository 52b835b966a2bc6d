// Expression parser: the input up to its first zero byte is a filter or key expression over
// the member table (a field of every kind added); what prepares is evaluated on a blank record, an
// all-zero one and one made of the input's remaining bytes. Parser and engine errors are the
// expected refusals; any other exception is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/expr/dbf_parser.h"
#include "dbf/expr/expr_support.h"
#include "fuzz_support.h"
#include "fuzz_tables.h"
#include "members/member_schema.h"

namespace {

const dbf::DbfFile& Table() {
  static const std::unique_ptr<dbf::DbfFile> table = [] {
    const auto path = fuzz::ScratchDir() / "expr.dbf";
    // The member table's fields, with the kinds it lacks added.
    dbf::DbfFieldDefs defs = members::MemberFieldDefs();
    defs.Add("ACTIF", 'L', 1);
    defs.Add("NUMERO", 'I', 4);
    defs.Add("MODIFIE", '@', 8);
    fuzz::CreateTable(path, defs);
    auto t = std::make_unique<dbf::DbfFile>(path);
    t->SetMode(dbf::pmReadOnly);
    t->Open();
    return t;
  }();
  return *table;
}

// Touches every byte the result is said to have.
void Consume(const dbf::DbfParser& parser, const char* result) {
  size_t length = 0;
  switch (parser.ResultKind()) {
    case dbf::ValueKind::vkString:
      length = parser.SimpleFieldMode() ? static_cast<size_t>(parser.ResultLength()) : std::strlen(result);
      break;
    case dbf::ValueKind::vkBoolean: length = 1; break;
    case dbf::ValueKind::vkInteger: length = 4; break;
    default: length = 8; break;
  }
  volatile unsigned sum = 0;
  for (size_t i = 0; i < length; ++i) sum = sum + static_cast<unsigned char>(result[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const dbf::DbfFile& table = Table();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  std::string_view text = input.substr(0, zero);
  std::string_view rest = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

  const size_t recordSize = static_cast<size_t>(table.RecordSize());
  std::vector<std::vector<uint8_t>> records(3, std::vector<uint8_t>(recordSize, 0));
  table.InitRecord(records[0].data());
  for (size_t i = 0; i < recordSize && !rest.empty(); ++i) records[2][i] = static_cast<uint8_t>(rest[i % rest.size()]);

  // Both switches of the parser, as filters (case ignored, raw strings) and keys use them.
  for (int mode = 0; mode < 2; ++mode) {
    dbf::DbfParser parser(&table);
    if (mode == 1) {
      parser.SetIgnoreCase(false);
      parser.SetRawStrings(false);
    }
    try {
      parser.Prepare(text);
    } catch (const dbf::ParserException&) {
      continue;
    } catch (const dbf::ConvertError&) {
      continue;
    } catch (const dbf::DbfError&) {
      continue;
    }
    if (parser.ResultLength() > dbf::DbfParser::kMaxResultLength) std::abort();
    for (const auto& record : records) Consume(parser, parser.EvaluateRecord(record.data()));
  }
  return 0;
}

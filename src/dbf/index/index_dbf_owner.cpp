// Key expressions of a table's index tags through the DBF expression parser.
#include "dbf/index/index_dbf_owner.h"

#include <cstring>
#include <string_view>

#include "dbf/expr/dbf_parser.h"
#include "dbf/language_drivers.h"

namespace dbf {
namespace {

// Connects index files to the table's expression parser and language driver. An expression is
// parsed once, when the key is built, and its kind and length are kept; after that each record
// only needs evaluating.
class ParsedKey final : public KeyExpression {
 public:
  ParsedKey(const DbfFile& table, const std::string& expression) : parser_(&table) {
    parser_.Prepare(expression);
    switch (parser_.ResultKind()) {
      case ValueKind::vkString: kind_ = KeyKind::kString; break;
      case ValueKind::vkInteger: kind_ = KeyKind::kInteger; break;
      case ValueKind::vkLargeInt: kind_ = KeyKind::kLargeInt; break;
      case ValueKind::vkFloat: kind_ = KeyKind::kFloat; break;
      // Any other result cannot be a key: AddTag refuses this kind and ComputeKey returns false
      // for it.
      default: kind_ = KeyKind::kOther; break;
    }
    length_ = parser_.ResultLength();
  }
  KeyKind Kind() const override { return kind_; }
  int ResultLength() const override { return length_; }
  const void* Evaluate(const uint8_t* record) override { return parser_.EvaluateRecord(record); }

 private:
  DbfParser parser_;
  KeyKind kind_ = KeyKind::kOther;
  int length_ = 0;
};

}  // namespace

uint8_t DbfIndexOwner::LanguageDriverId() const {
  // The driver name fills bytes 32 to 63, so the header must have at least 64; a name using all 32
  // bytes may lack a NUL.
  if (table_.Version() == dvBase7 && table_.HeaderSize() >= 64) {
    const char* name = reinterpret_cast<const char*>(table_.Header() + 32);
    return LanguageDriverFromName(std::string_view(name, strnlen(name, 32)));
  }
  return table_.LanguageDriverId();
}

// The caller owns the result, whose parser was given a pointer to the table.
std::unique_ptr<KeyExpression> DbfIndexOwner::PrepareKey(const std::string& expression) {
  return std::make_unique<ParsedKey>(table_, expression);
}

}  // namespace dbf

// The dataset's index cursor and the index path of Locate.
#include "dbf/index/index_dbf_cursor.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/numbers.h"

namespace dbf {

// Moves the cursor to a changed record's entry and answers Locate from the current tag. SearchKey
// builds a key from the text, has the inner cursor find it and checks partial matches against the
// record. No value means the tag's expression differs; false means no match.
void DbfIndexCursor::InsertKeys(int32_t recNo, const uint8_t*) { index_.GotoRecord(recNo); }

void DbfIndexCursor::UpdateKeys(int32_t recNo, const uint8_t*, const uint8_t*) { index_.GotoRecord(recNo); }

std::optional<bool> DbfIndexCursor::SearchKey(std::string_view keyFields, std::string_view keyText, bool partialKey) {
  int tag = index_.CurrentTag();
  if (tag < 0 || index_.GetTagInfo(tag).expression != keyFields) return std::nullopt;
  int32_t saved = cursor_.Position();
  std::string key;
  if (index_.KeyType() == 'N') {
    // The number the text starts with, a comma or a dot as its point.
    std::string text(keyText);
    for (char& c : text)
      if (c == ',') c = '.';
    std::optional<double> value = platform::ParseLeadingDecimal(text, '.');
    if (!value) return false;
    key = cursor_.KeyFromValue(*value);
    partialKey = false;
  } else {
    key = cursor_.KeyFromValue(keyText);
  }
  if (!cursor_.SearchKey(key, partialKey ? 1 : 0)) return false;
  if (!partialKey) return true;
  // The entry found must begin with the text; compared in the collation's code page, the
  // code page the text comes in.
  std::vector<uint8_t> record(static_cast<size_t>(File().RecordSize()));
  bool matches = false;
  if (File().ReadRecord(cursor_.RecNo(), record.data())) {
    std::string stored = index_.KeyOfRecord(record.data());
    std::vector<uint8_t> translated(stored.size() + 1, 0);
    if (!stored.empty()) index_.TranslateKey(reinterpret_cast<const uint8_t*>(stored.data()), translated.data());
    size_t n = std::min(keyText.size(), stored.size());
    matches = keyText.size() <= stored.size() && std::memcmp(translated.data(), keyText.data(), n) == 0;
  }
  if (!matches) cursor_.SetPosition(saved);
  return matches;
}

}  // namespace dbf

// Runs are written as fixed-size records of: record number (4 bytes, little-endian), then the
// key's bytes; the merge reads them back one entry per run and takes the smallest, the earlier
// run on a tie, so equal keys keep the order they came in.
#include "dbf/index/bulk_sorter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/bytes.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace dbf {
namespace {

std::atomic<size_t> defaultRunBytes{16u << 20};
constexpr uint32_t kNoGroup = UINT32_MAX;

size_t HashKey(const uint8_t* key, size_t length) {
  uint64_t h = 0x9E3779B97F4A7C15u;
  size_t i = 0;
  for (uint64_t word; i + sizeof word <= length; i += sizeof word) {
    std::memcpy(&word, key + i, sizeof word);
    h = (h ^ word) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  }
  for (; i < length; ++i) h = (h ^ key[i]) * 0x100000001B3u;
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53u;
  return static_cast<size_t>(h ^ (h >> 32));
}

[[noreturn]] void ThrowWriteError() {
  throw std::runtime_error("cannot write the index's sort run: " + platform::SystemErrorText(errno));
}

}  // namespace

size_t BulkSorter::DefaultRunBytes() { return defaultRunBytes.load(); }
void BulkSorter::SetDefaultRunBytesForTests(size_t bytes) { defaultRunBytes.store(bytes); }

BulkSorter::BulkSorter(size_t keyLength, Prefix prefix, size_t runBytes)
    : keyLength_(keyLength), prefix_(std::move(prefix)), runBytes_(runBytes) {}
BulkSorter::~BulkSorter() = default;

void BulkSorter::Add(int32_t recNo, const uint8_t* key, const Compare& compare) {
  // Each entry costs its bytes, its place in the order and its prefix.
  const size_t cost = EntryCost();
  if (memory_.empty()) {
    const size_t entries = std::max<size_t>(runBytes_ / cost, 1);
    memory_.reserve(entries * EntryBytes());
    if (prefix_) prefixes_.reserve(entries * kPrefixWords);
  }
  const size_t at = memory_.size();
  memory_.resize(at + EntryBytes());
  platform::WriteLE32(memory_.data() + at, static_cast<uint32_t>(recNo));
  std::memcpy(memory_.data() + at + sizeof(int32_t), key, keyLength_);
  if (prefix_) {
    prefixes_.resize(prefixes_.size() + kPrefixWords);
    prefix_(key, prefixes_.data() + prefixes_.size() - kPrefixWords);
  }
  memorySorted_ = false;
  ++count_;
  if ((memory_.size() / EntryBytes()) * cost >= runBytes_) Spill(compare);
}

// Entries of byte-equal keys are grouped first (names repeat), so the sort orders each
// distinct key once; then every entry takes its key's place, in the order it came, as a
// stable sort would leave it. Distinct keys the comparison finds equal share one place.
void BulkSorter::SortMemory(const Compare& compare) {
  if (memorySorted_) return;
  const auto entries = static_cast<uint32_t>(memory_.size() / EntryBytes());
  auto keyOf = [&](uint32_t entry) { return EntryAt(entry) + sizeof(int32_t); };
  std::vector<uint32_t> group(entries);  // entry -> its key in `distinct`
  std::vector<uint32_t> distinct;        // the first entry of each distinct key
  {
    size_t slots = 1;
    while (slots < entries + entries / 2 + 1) slots <<= 1;
    std::vector<uint32_t> table(slots, kNoGroup);
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* key = keyOf(i);
      size_t at = HashKey(key, keyLength_) & (slots - 1);
      while (table[at] != kNoGroup && std::memcmp(keyOf(distinct[table[at]]), key, keyLength_) != 0)
        at = (at + 1) & (slots - 1);
      if (table[at] == kNoGroup) {
        table[at] = static_cast<uint32_t>(distinct.size());
        distinct.push_back(i);
      }
      group[i] = table[at];
    }
  }
  auto order = [&](uint32_t a, uint32_t b) {  // two keys by their first entries
    if (!prefixes_.empty()) {
      const int c = platform::ByteCollation::ComparePrefixes(prefixes_.data() + a * kPrefixWords,
                                                             prefixes_.data() + b * kPrefixWords, kPrefixWords);
      if (c != platform::ByteCollation::kUndecided) return c;
    }
    return compare(keyOf(a), keyOf(b));
  };
  std::vector<uint32_t> sorted(distinct);
  std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
    const int c = order(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  // Each distinct key's place, keys that compare equal sharing theirs.
  std::vector<uint32_t> place(distinct.size());
  std::vector<uint32_t> first(distinct.size() + 1, 0);  // where each place's entries start
  for (size_t k = 0, p = 0; k < sorted.size(); ++k) {
    if (k > 0 && order(sorted[k - 1], sorted[k]) != 0) ++p;
    place[group[sorted[k]]] = static_cast<uint32_t>(p);
  }
  for (uint32_t i = 0; i < entries; ++i) ++first[place[group[i]] + 1];
  for (size_t p = 1; p < first.size(); ++p) first[p] += first[p - 1];
  order_.resize(entries);
  for (uint32_t i = 0; i < entries; ++i) order_[first[place[group[i]]]++] = i;
  memorySorted_ = true;
}

void BulkSorter::Spill(const Compare& compare) {
  if (memory_.empty()) return;
  SortMemory(compare);
  std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
  if (!file) throw std::runtime_error("cannot make the index's sort run: " + platform::SystemErrorText(errno));
  for (uint32_t index : order_)
    if (std::fwrite(EntryAt(index), 1, EntryBytes(), file.get()) != EntryBytes()) ThrowWriteError();
  if (std::fflush(file.get()) != 0) ThrowWriteError();
  runs_.push_back(std::move(file));
  memory_.clear();
  memory_.shrink_to_fit();
  prefixes_.clear();
  prefixes_.shrink_to_fit();
  order_.clear();
  order_.shrink_to_fit();
}

void BulkSorter::Walk(const Compare& compare, const Emit& emit) {
  SortMemory(compare);
  // One head per run, the entries still in memory last (they came last).
  struct Head {
    std::vector<uint8_t> bytes;  // a run's entry read back
    const uint8_t* entry = nullptr;
  };
  const size_t sources = runs_.size() + 1;
  std::vector<Head> heads(sources);
  size_t inMemory = 0;
  auto advance = [&](size_t s) {
    Head& h = heads[s];
    if (s == runs_.size()) {
      h.entry = inMemory < order_.size() ? EntryAt(order_[inMemory++]) : nullptr;
      return;
    }
    std::FILE* f = runs_[s].get();
    h.bytes.resize(EntryBytes());
    const size_t got = std::fread(h.bytes.data(), 1, EntryBytes(), f);
    if (got == 0 && std::feof(f)) {
      h.entry = nullptr;
      return;
    }
    if (got != EntryBytes()) throw std::runtime_error("the index's sort run cannot be read back");
    h.entry = h.bytes.data();
  };
  for (auto& run : runs_) {
    std::rewind(run.get());
    std::clearerr(run.get());
  }
  for (size_t s = 0; s < sources; ++s) advance(s);
  // Few runs: a linear look for the smallest head costs less than a heap's upkeep.
  for (;;) {
    size_t best = sources;
    for (size_t s = 0; s < sources; ++s) {
      if (!heads[s].entry) continue;
      if (best == sources ||
          compare(heads[s].entry + sizeof(int32_t), heads[best].entry + sizeof(int32_t)) < 0)
        best = s;
    }
    if (best == sources) break;
    const uint8_t* entry = heads[best].entry;
    emit(static_cast<int32_t>(platform::ReadLE32(entry)), entry + sizeof(int32_t));
    advance(best);
  }
}

}  // namespace dbf

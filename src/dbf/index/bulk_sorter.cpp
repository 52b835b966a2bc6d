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
    if (prefix_) prefixes_.reserve(entries);
  }
  const size_t at = memory_.size();
  memory_.resize(at + EntryBytes());
  platform::WriteLE32(memory_.data() + at, static_cast<uint32_t>(recNo));
  std::memcpy(memory_.data() + at + sizeof(int32_t), key, keyLength_);
  if (prefix_) prefixes_.push_back(prefix_(key));
  memorySorted_ = false;
  ++count_;
  if ((memory_.size() / EntryBytes()) * cost >= runBytes_) Spill(compare);
}

void BulkSorter::SortMemory(const Compare& compare) {
  if (memorySorted_) return;
  const auto entries = static_cast<uint32_t>(memory_.size() / EntryBytes());
  order_.resize(entries);
  for (uint32_t i = 0; i < entries; ++i) order_[i] = i;
  // The index is the order of arrival: it settles equal keys as a stable sort would.
  auto byKey = [&](uint32_t a, uint32_t b) {
    const int c = compare(EntryAt(a) + sizeof(int32_t), EntryAt(b) + sizeof(int32_t));
    return c != 0 ? c < 0 : a < b;
  };
  if (prefixes_.empty()) {
    std::sort(order_.begin(), order_.end(), byKey);
  } else {
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
      const int c = platform::ByteCollation::ComparePrefixes(prefixes_[a], prefixes_[b]);
      return c != platform::ByteCollation::kUndecided ? c < 0 : byKey(a, b);
    });
  }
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

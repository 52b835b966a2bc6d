// Runs are written as records of: record number (4 bytes), sort key length (4), sort key,
// key length (4), key, all little-endian; the merge reads them back one entry per run and
// takes the smallest, the earlier run on a tie, so equal keys keep the order they came in.
#include "dbf/index/bulk_sorter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/text.h"

namespace dbf {
namespace {

constexpr size_t kEntryOverhead = sizeof(int32_t) + 2 * sizeof(std::string);
constexpr uint32_t kMostKeyBytes = 1u << 20;  // far above any key: a longer length is damage
std::atomic<size_t> defaultRunBytes{16u << 20};

void WriteLE32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  if (std::fwrite(b, 1, 4, f) != 4) throw std::runtime_error("cannot write the index's sort run: " + platform::SystemErrorText(errno));
}

void WriteBytes(std::FILE* f, const std::string& s) {
  WriteLE32(f, static_cast<uint32_t>(s.size()));
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), f) != s.size())
    throw std::runtime_error("cannot write the index's sort run: " + platform::SystemErrorText(errno));
}

// False at the end of the run; throws on a cut or damaged one.
bool ReadLE32(std::FILE* f, uint32_t& v, bool endAllowed) {
  uint8_t b[4];
  const size_t got = std::fread(b, 1, 4, f);
  if (got == 0 && endAllowed && std::feof(f)) return false;
  if (got != 4) throw std::runtime_error("the index's sort run cannot be read back");
  v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
      static_cast<uint32_t>(b[3]) << 24;
  return true;
}

void ReadBytes(std::FILE* f, std::string& s) {
  uint32_t n = 0;
  ReadLE32(f, n, false);
  if (n > kMostKeyBytes) throw std::runtime_error("the index's sort run cannot be read back");
  s.resize(n);
  if (n > 0 && std::fread(s.data(), 1, n, f) != n) throw std::runtime_error("the index's sort run cannot be read back");
}

}  // namespace

size_t BulkSorter::DefaultRunBytes() { return defaultRunBytes.load(); }
void BulkSorter::SetDefaultRunBytesForTests(size_t bytes) { defaultRunBytes.store(bytes); }

BulkSorter::BulkSorter(size_t runBytes) : runBytes_(runBytes) {}
BulkSorter::~BulkSorter() = default;

void BulkSorter::Add(int32_t recNo, std::string sortKey, std::string key, const Compare& compare) {
  memoryBytes_ += kEntryOverhead + sortKey.capacity() + key.capacity();
  memory_.push_back(Entry{recNo, std::move(sortKey), std::move(key)});
  memorySorted_ = false;
  ++count_;
  if (memoryBytes_ >= runBytes_) Spill(compare);
}

void BulkSorter::SortMemory(const Compare& compare) {
  if (memorySorted_) return;
  std::stable_sort(memory_.begin(), memory_.end(),
                   [&compare](const Entry& a, const Entry& b) { return compare(a.sortKey, b.sortKey) < 0; });
  memorySorted_ = true;
}

void BulkSorter::Spill(const Compare& compare) {
  if (memory_.empty()) return;
  SortMemory(compare);
  std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
  if (!file) throw std::runtime_error("cannot make the index's sort run: " + platform::SystemErrorText(errno));
  for (const Entry& e : memory_) {
    WriteLE32(file.get(), static_cast<uint32_t>(e.recNo));
    WriteBytes(file.get(), e.sortKey);
    WriteBytes(file.get(), e.key);
  }
  if (std::fflush(file.get()) != 0)
    throw std::runtime_error("cannot write the index's sort run: " + platform::SystemErrorText(errno));
  runs_.push_back(std::move(file));
  memory_.clear();
  memory_.shrink_to_fit();
  memoryBytes_ = 0;
}

void BulkSorter::Walk(const Compare& compare, const Emit& emit) {
  SortMemory(compare);
  // One head per run, the entries still in memory last (they came last).
  struct Head {
    Entry entry;
    bool live = false;
  };
  const size_t sources = runs_.size() + 1;
  std::vector<Head> heads(sources);
  size_t inMemory = 0;
  auto advance = [&](size_t s) {
    Head& h = heads[s];
    if (s == runs_.size()) {
      h.live = inMemory < memory_.size();
      if (h.live) h.entry = memory_[inMemory++];
      return;
    }
    std::FILE* f = runs_[s].get();
    uint32_t recNo = 0;
    h.live = ReadLE32(f, recNo, true);
    if (!h.live) return;
    h.entry.recNo = static_cast<int32_t>(recNo);
    ReadBytes(f, h.entry.sortKey);
    ReadBytes(f, h.entry.key);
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
      if (!heads[s].live) continue;
      if (best == sources || compare(heads[s].entry.sortKey, heads[best].entry.sortKey) < 0) best = s;
    }
    if (best == sources) break;
    emit(heads[best].entry.recNo, heads[best].entry.sortKey, heads[best].entry.key);
    advance(best);
  }
}

}  // namespace dbf

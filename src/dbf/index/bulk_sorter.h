// The entries of a tag being rebuilt, sorted in bounded memory. Entries are kept in memory up
// to a bound, packed as (record number, key) in one block with no allocation of their own;
// each full run is then sorted and written to an anonymous temporary file (gone with the
// process, whatever ends it), and the sorted walk merges the runs. Keys are ordered by the
// tag's own comparison of stored keys, as insertion into the tree orders them, and equal keys
// come out in the order they were added.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace dbf {

class BulkSorter {
 public:
  // Orders two stored keys of the tag: negative, zero or positive.
  using Compare = std::function<int(const uint8_t* a, const uint8_t* b)>;
  // What the walk hands over, in order; `key` holds the tag's key length.
  using Emit = std::function<void(int32_t recNo, const uint8_t* key)>;
  // kPrefixWords numbers per key that settle most pairs before the comparison is asked, as
  // platform::ByteCollation::PrimaryPrefix packs them for ascending order.
  static constexpr size_t kPrefixWords = 3;
  using Prefix = std::function<void(const uint8_t* key, uint64_t* words)>;

  // `keyLength`: the bytes of every key. `prefix` may be empty. `runBytes`: the memory the
  // entries held at once may take before a run is written out.
  explicit BulkSorter(size_t keyLength, Prefix prefix = {}, size_t runBytes = DefaultRunBytes());
  ~BulkSorter();
  BulkSorter(const BulkSorter&) = delete;
  BulkSorter& operator=(const BulkSorter&) = delete;

  // `key` holds keyLength bytes. `compare` orders the run that may be written now; every
  // call, and the walk's, must order alike. Throws std::runtime_error when a run cannot be
  // written (no temporary space).
  void Add(int32_t recNo, const uint8_t* key, const Compare& compare);
  size_t Count() const { return count_; }
  size_t KeyLength() const { return keyLength_; }
  // Every entry in order; may be walked again. Throws std::runtime_error when a run cannot be
  // read back whole.
  void Walk(const Compare& compare, const Emit& emit);

  // The default bound of a run; tests make it small to have runs written.
  static size_t DefaultRunBytes();
  static void SetDefaultRunBytesForTests(size_t bytes);

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  size_t EntryBytes() const { return sizeof(int32_t) + keyLength_; }
  // An entry's bytes, its place in the order, its prefix and what the sort needs beside:
  // its group and up to three slots of the table that finds it.
  size_t EntryCost() const {
    return EntryBytes() + sizeof(uint32_t) + (prefix_ ? kPrefixWords * sizeof(uint64_t) : 0) + 4 * sizeof(uint32_t);
  }
  const uint8_t* EntryAt(uint32_t index) const { return memory_.data() + static_cast<size_t>(index) * EntryBytes(); }
  void SortMemory(const Compare& compare);
  void Spill(const Compare& compare);

  size_t keyLength_;
  Prefix prefix_;
  size_t runBytes_;
  std::vector<uint8_t> memory_;   // the entries in the order they came
  std::vector<uint64_t> prefixes_;  // theirs, when there is a prefix
  std::vector<uint32_t> order_;   // their indexes in key order once sorted
  bool memorySorted_ = false;
  std::vector<std::unique_ptr<std::FILE, FileCloser>> runs_;
  size_t count_ = 0;
};

}  // namespace dbf

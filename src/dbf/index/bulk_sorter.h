// The entries of a tag being rebuilt, sorted in bounded memory. Entries are kept in memory up
// to a bound; each full run is then sorted and written to an anonymous temporary file (gone
// with the process, whatever ends it), and the sorted walk merges the runs. Equal sort keys
// come out in the order they were added, as insertion into the tree would order them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dbf {

class BulkSorter {
 public:
  // Orders two sort keys: negative, zero or positive.
  using Compare = std::function<int(const std::string& a, const std::string& b)>;
  // What the walk hands over, in order.
  using Emit = std::function<void(int32_t recNo, const std::string& sortKey, const std::string& key)>;

  // `runBytes`: the memory the entries held at once may take before a run is written out.
  explicit BulkSorter(size_t runBytes = DefaultRunBytes());
  ~BulkSorter();
  BulkSorter(const BulkSorter&) = delete;
  BulkSorter& operator=(const BulkSorter&) = delete;

  // `compare` orders the run that may be written now; every call, and the walk's, must order
  // alike. Throws std::runtime_error when a run cannot be written (no temporary space).
  void Add(int32_t recNo, std::string sortKey, std::string key, const Compare& compare);
  size_t Count() const { return count_; }
  // Every entry in order; may be walked again. Throws std::runtime_error when a run cannot be
  // read back whole.
  void Walk(const Compare& compare, const Emit& emit);

  // The default bound of a run; tests make it small to have runs written.
  static size_t DefaultRunBytes();
  static void SetDefaultRunBytesForTests(size_t bytes);

 private:
  struct Entry {
    int32_t recNo;
    std::string sortKey;
    std::string key;
  };
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  void SortMemory(const Compare& compare);
  void Spill(const Compare& compare);

  size_t runBytes_;
  std::vector<Entry> memory_;
  size_t memoryBytes_ = 0;
  bool memorySorted_ = false;
  std::vector<std::unique_ptr<std::FILE, FileCloser>> runs_;
  size_t count_ = 0;
};

}  // namespace dbf

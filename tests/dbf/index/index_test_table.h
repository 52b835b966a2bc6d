// An in-memory table for index tests: records of a deletion flag, a text field NOM, a
// float NUM and an integer INUM, with key expressions "NOM", "NUM" and "INUM".
#pragma once

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_common.h"
#include "dbf/index/index_file.h"

namespace index_test {

// Keeps each record as a byte image in a vector and answers the index layer's questions from
// there, so an index can be tested without a table file. Image, RecordSize and PrepareKey share
// one layout: the flag at 0, the name at 1, the double at 1 + width and the integer at 9 + width;
// a change to one must be made in all three. PrepareKey hands out evaluators that point into the
// image they are given. Append and SetName change only the images and tell no index about it.
class MemoryTable : public dbf::IndexOwner {
 public:
  explicit MemoryTable(int width = 100, uint8_t driver = 0, int codePage = 1252)
      : width_(width), driver_(driver), codePage_(codePage) {}

  int Width() const { return width_; }
  int32_t Append(const std::string& name, double num = 0, int32_t inum = 0) {
    records_.push_back(Image(name, num, inum));
    // Record numbers start at 1, so the size after the push is the number of the new record.
    return static_cast<int32_t>(records_.size());
  }
  std::vector<uint8_t> Image(const std::string& name, double num = 0, int32_t inum = 0) const {
    // The spaces both pad the name and make byte 0 the flag of a live record. A name longer than
    // the width is cut.
    std::vector<uint8_t> r(static_cast<size_t>(RecordSize()), ' ');
    std::memcpy(r.data() + 1, name.data(), std::min<size_t>(name.size(), static_cast<size_t>(width_)));
    std::memcpy(r.data() + 1 + width_, &num, 8);
    std::memcpy(r.data() + 9 + width_, &inum, 4);
    return r;
  }
  // Takes a number from 1 up without checking it. The reference is lost at the next Append that
  // makes the vector grow.
  std::vector<uint8_t>& Record(int32_t n) { return records_[static_cast<size_t>(n - 1)]; }
  void SetName(int32_t n, const std::string& name) {
    auto& r = Record(n);
    // Without this a shorter name would keep the old tail: DUC written over DUPONT would read
    // DUCONT.
    std::memset(r.data() + 1, ' ', static_cast<size_t>(width_));
    std::memcpy(r.data() + 1, name.data(), std::min<size_t>(name.size(), static_cast<size_t>(width_)));
  }
  std::string Name(int32_t n) const {
    const auto& r = records_[static_cast<size_t>(n - 1)];
    return std::string(reinterpret_cast<const char*>(r.data() + 1), static_cast<size_t>(width_));
  }
  void SetShared(bool shared) { shared_ = shared; }
  void SetVersion(dbf::DbfVersion v) { version_ = v; }

  int32_t RecordSize() const override { return 1 + width_ + 8 + 4; }
  int32_t RecordCount() override { return static_cast<int32_t>(records_.size()); }
  bool ReadRecord(int32_t recNo, uint8_t* record) override {
    // A number outside the table leaves the caller's buffer as it was.
    if (recNo < 1 || recNo > RecordCount()) return false;
    std::memcpy(record, Record(recNo).data(), static_cast<size_t>(RecordSize()));
    return true;
  }
  uint8_t LanguageDriverId() const override { return driver_; }
  dbf::DbfVersion TableVersion() const override { return version_; }
  int UseCodePage() const override { return codePage_; }
  void RequireExclusive() const override {
    if (shared_) throw dbf::DbfError(dbf::DbfMessage::kNeedExclusiveAccess);
  }
  std::unique_ptr<dbf::KeyExpression> PrepareKey(const std::string& expression) override {
    if (expression == "NOM") return std::make_unique<Field>(dbf::KeyKind::kString, 1, width_);
    if (expression == "NUM") return std::make_unique<Field>(dbf::KeyKind::kFloat, 1 + width_, 8);
    if (expression == "INUM") return std::make_unique<Field>(dbf::KeyKind::kInteger, 9 + width_, 4);
    // An expression whose kind is neither string, float nor integer, taken from the flag byte.
    if (expression == "FLAG") return std::make_unique<Field>(dbf::KeyKind::kOther, 0, 1);
    throw dbf::DbfError(dbf::DbfMessage::kIndexBasedOnUnknownField, expression);
  }

 private:
  class Field : public dbf::KeyExpression {
   public:
    Field(dbf::KeyKind kind, int offset, int length) : kind_(kind), offset_(offset), length_(length) {}
    dbf::KeyKind Kind() const override { return kind_; }
    int ResultLength() const override { return length_; }
    // No copy is made, so the key lives as long as the record buffer. With width 100 the double
    // starts at offset 101, so the pointer need not be aligned for its type.
    const void* Evaluate(const uint8_t* record) override { return record + offset_; }

   private:
    dbf::KeyKind kind_;
    int offset_, length_;
  };

  int width_;
  uint8_t driver_;
  int codePage_;
  bool shared_ = false;
  dbf::DbfVersion version_ = dbf::dvBase4;
  std::vector<std::vector<uint8_t>> records_;
};

// A new MDX file at `path` with tag NOM, open exclusively.
inline std::unique_ptr<dbf::IndexFile> CreateNomIndex(const std::filesystem::path& path, MemoryTable& table,
                                                      dbf::IndexOptions options = dbf::ixExpression) {
  auto f = std::make_unique<dbf::IndexFile>(path, table);
  // The mode must be set before Open, and the tag can be added only once the file is open.
  f->SetMode(dbf::pmExclusiveCreate);
  f->Open();
  f->AddTag("NOM", "NOM", options);
  return f;
}

// Opens `file` shared on its first tag, as the program's views open theirs.
inline void OpenShared(dbf::IndexFile& file) {
  file.SetMode(dbf::pmReadWriteOpen);
  file.Open();
  file.SelectTag(0);
}

}  // namespace index_test

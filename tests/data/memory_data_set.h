// A small in-memory storage under the dataset framework, for the framework's own tests.
// Each field takes a 64-byte slot of the record buffer: a kind byte, then the value.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_set.h"

namespace testing_support {

// Keeps rows in a vector and serves them through the dataset's virtual hooks, so navigation,
// editing and filtering run without a file. GetRecord moves a one-based cursor and encodes the row
// it lands on into a record buffer; the field accessors read or overwrite single slots there, and
// InternalPost decodes the active buffer back into a row. Navigation, post and delete share pos_:
// 1 to rows.size() names a row, 0 lies before the first and size + 1 after the last. Deleted rows
// stay in the vector, so positions and the bookmarks made from them do not shift.
class MemoryDataSet : public data::DataSet {
 public:
  static constexpr size_t kSlot = 64;

  struct Row {
    std::vector<data::Value> values;
    bool deleted = false;
  };

  explicit MemoryDataSet(std::vector<data::FieldDef> defs) : defs_(std::move(defs)) {}
  // Closes here because InternalClose must still resolve to this class; once the base destructor
  // runs, the overrides are gone.
  ~MemoryDataSet() override { Close(); }

  std::vector<Row> rows;
  int posts = 0;
  bool refuseEdit = false;  // InternalEdit fails as a record held elsewhere would

  void AddRow(std::vector<data::Value> values) { rows.push_back(Row{std::move(values), false}); }

 protected:
  void InternalOpen() override {
    InternalInitFieldDefs();
    open_ = true;
    pos_ = 0;
  }
  void InternalClose() override { open_ = false; }
  bool IsCursorOpen() const override { return open_; }
  void InternalInitFieldDefs() override {
    FieldDefsRef().Clear();
    for (const auto& def : defs_) FieldDefsRef().Add(def);
  }
  size_t GetRecordSize() const override { return kSlot * defs_.size(); }
  // A zero kind byte decodes as null, so a fresh record starts with its fields null.
  void InternalInitRecord(data::RecordBuffer& buffer) override { std::fill(buffer.data.begin(), buffer.data.end(), 0); }

  data::GetResult GetRecord(data::RecordBuffer& buffer, data::GetMode mode, bool) override {
    const int count = static_cast<int>(rows.size());
    for (;;) {
      if (mode == data::GetMode::Next) {
        if (pos_ >= count) {
          // Parks one past the last row so that Prior comes back to it: with 3 rows, Next from 3
          // sets 4, and Prior then lands on 3.
          pos_ = count + 1;
          return data::GetResult::Eof;
        }
        ++pos_;
      } else if (mode == data::GetMode::Prior) {
        if (pos_ <= 1) {
          pos_ = 0;
          return data::GetResult::Bof;
        }
        --pos_;
      } else if (pos_ < 1 || pos_ > count) {
        return data::GetResult::Error;
      }
      const Row& row = rows[static_cast<size_t>(pos_ - 1)];
      // Encoded before the visibility test because FilterRecord judges the buffer, not the row. A
      // rejected row therefore leaves its bytes there until the next one overwrites them.
      Encode(row, buffer);
      bool visible = !row.deleted && (!Filtered() || FilterRecord(buffer));
      if (visible) {
        buffer.bookmark = pos_;
        buffer.flag = data::BookmarkFlag::Current;
        return data::GetResult::Ok;
      }
      // Current does not move, so looping would test the same hidden row forever; Next and Prior
      // go on to the following candidate.
      if (mode == data::GetMode::Current) return data::GetResult::Error;
    }
  }

  void InternalFirst() override { pos_ = 0; }
  void InternalLast() override { pos_ = static_cast<int>(rows.size()) + 1; }
  void InternalGotoBookmark(const data::Bookmark& bookmark) override { pos_ = static_cast<int>(*bookmark); }
  int GetRecordCount() override { return static_cast<int>(rows.size()); }
  int GetRecNo() override { return pos_; }
  void InternalSetRecNo(int recNo) override { pos_ = recNo; }

  bool GetFieldData(const data::Field& field, const data::RecordBuffer& buffer, data::Value& out) override {
    // FieldNo counts from 1, slots from 0.
    out = Decode(buffer, static_cast<size_t>(field.FieldNo() - 1));
    return !data::IsNull(out);
  }
  void SetFieldData(data::Field& field, data::RecordBuffer& buffer, const data::Value* value) override {
    // A null pointer clears the field: the empty Value is stored with kind 0.
    Put(buffer, static_cast<size_t>(field.FieldNo() - 1), value ? *value : data::Value{});
  }

  void InternalEdit() override {
    if (refuseEdit) throw std::runtime_error("Record locked.");
  }
  void InternalPost() override {
    Row row;
    for (size_t i = 0; i < defs_.size(); ++i) row.values.push_back(Decode(ActiveBuffer(), i));
    ++posts;
    if (State() == data::DataSetState::Edit) {
      // Replaces the values only, so the row keeps its deleted flag and its position.
      rows[static_cast<size_t>(pos_ - 1)].values = row.values;
    } else {
      rows.push_back(row);
      // The cursor moves to the new row: with 2 rows before the post, it becomes 3.
      pos_ = static_cast<int>(rows.size());
    }
  }
  void InternalDelete() override { rows[static_cast<size_t>(pos_ - 1)].deleted = true; }
  void SetFilteredFlag(bool value) override {
    DataSet::SetFilteredFlag(value);
    // Resync follows the base call so that the records are fetched again under the new flag.
    if (Active()) Resync();
  }

 private:
  void Encode(const Row& row, data::RecordBuffer& buffer) const {
    for (size_t i = 0; i < defs_.size(); ++i) Put(buffer, i, i < row.values.size() ? row.values[i] : data::Value{});
  }
  static void Put(data::RecordBuffer& buffer, size_t slot, const data::Value& value) {
    uint8_t* p = buffer.data.data() + slot * kSlot;
    // Clears the whole slot, so a shorter value leaves no tail of the previous one.
    std::memset(p, 0, kSlot);
    // The variant index doubles as the kind byte, so the cases in Decode must follow the order of
    // the alternatives in data::Value.
    p[0] = static_cast<uint8_t>(value.index());
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // The kind and length bytes leave 62 of the 64 bytes; a longer string is cut to that.
            size_t n = std::min(v.size(), kSlot - 2);
            p[1] = static_cast<uint8_t>(n);
            std::memcpy(p + 2, v.data(), n);
          } else if constexpr (!std::is_same_v<T, std::monostate>) {
            std::memcpy(p + 1, &v, sizeof(v));
          }
        },
        value);
  }
  static data::Value Decode(const data::RecordBuffer& buffer, size_t slot) {
    const uint8_t* p = buffer.data.data() + slot * kSlot;
    // The argument only supplies the type. The bytes are copied out because p + 1 is not aligned
    // for the wider types.
    auto get = [&](auto v) {
      std::memcpy(&v, p + 1, sizeof(v));
      return data::Value{v};
    };
    switch (p[0]) {
      case 1:
        return get(bool{});
      case 2:
        return get(int64_t{});
      case 3:
        return get(double{});
      case 4:
        return get(data::DateTime{});
      case 5:
        return data::Value{std::string(reinterpret_cast<const char*>(p + 2), p[1])};
      default:
        return {};
    }
  }

  std::vector<data::FieldDef> defs_;
  bool open_ = false;
  int pos_ = 0;
};

// NOM (text 20), TAILLE (small integer), POIDS (float), NAISSANCE (date).
inline std::vector<data::FieldDef> MemberDefs() {
  return {{"NOM", data::FieldType::String, 20},
          {"TAILLE", data::FieldType::Smallint},
          {"POIDS", data::FieldType::Float},
          {"NAISSANCE", data::FieldType::Date}};
}

}  // namespace testing_support

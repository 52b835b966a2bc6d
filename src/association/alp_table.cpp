// The dataset hooks over the association engine. Engine codes other than the two end-of-data
// codes become ALPException with the engine's message.
#include "association/alp_table.h"

#include <algorithm>
#include <cstdio>

namespace association {

// A blob value of the current record: the field's stored bytes. Written bytes go back into
// the record buffer when the holder lets the stream go.
class ALPTable::Stream : public data::BlobStream {
 public:
  // The stream keeps a plain reference to the table, which owns it through streams_ and so must
  // outlive it.
  Stream(ALPTable& table, data::Field& field, data::BlobMode mode) : BlobStream(field, mode), table_(table) {}

 protected:
  // ReleaseStream destroys this object before it returns when the table still lists it, so no
  // member may be touched after the call.
  void Release() override { table_.ReleaseStream(this); }

 private:
  ALPTable& table_;
};

namespace {

bool IsDateKind(data::FieldType type) {
  return type == data::FieldType::Date || type == data::FieldType::Time || type == data::FieldType::DateTime;
}

// The stored length is the size of these kinds.
bool SizedKind(FieldKind kind) {
  switch (kind) {
    case fkString:
    case fkBytes:
    case fkVarBytes:
    case fkBlob:
    case fkADT:
    case fkArray:
    case fkReference: return true;
    default: return false;
  }
}

}  // namespace

ALPTable::ALPTable() = default;

// Closing has to happen here, while the ALPTable part still exists: once the base destructor runs,
// virtual calls no longer reach InternalClose.
ALPTable::~ALPTable() {
  try {
    Close();
  } catch (...) {
    // Destructors must not throw.
  }
}

void ALPTable::SetTableName(std::string name) {
  CheckInactive();
  tableName_ = std::move(name);
  MarkFieldDefsStale();
}

void ALPTable::SetDatabaseName(std::string name) {
  CheckInactive();
  databaseName_ = std::move(name);
}

void ALPTable::SetExclusive(bool value) {
  CheckInactive();
  exclusive_ = value;
}

std::filesystem::path ALPTable::FilePath() {
  if (databaseName_.empty()) {
    path_ = tableName_;
  } else if (databaseName_.find_first_of(":\\/") != std::string::npos) {
    std::string p = databaseName_;
    char last = p.back();
    // A slash anywhere in the folder selects a slash as separator, otherwise a backslash is added.
    // "C:\data" with "a.db" gives "C:\data\a.db", while "C:" gives "C:a.db" with nothing inserted.
    if (last != ':' && last != '\\' && last != '/') p += databaseName_.find('/') != std::string::npos ? '/' : '\\';
    path_ = p + tableName_;
  }
  return path_;
}

void ALPTable::BuildFieldDefs(const AlpFile& file) {
  data::FieldDefs& defs = FieldDefsRef();
  defs.Clear();
  for (const FieldDef& f : file.Fields()) {
    data::FieldDef def;
    def.name = f.name;
    // Repeated names get a numbered suffix, always built from the stored name: three fields called
    // NOTE become NOTE, NOTE_1 and NOTE_2.
    for (int n = 1; defs.Contains(def.name); ++n) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s_%d", f.name.c_str(), n);
      def.name = buf;
    }
    def.type = f.kind;
    if (SizedKind(f.kind)) {
      def.size = static_cast<int>(f.length);
    } else if (f.kind == fkBCD) {
      // For BCD the size carries the number of digits and the precision the decimals, not the
      // stored length.
      def.size = f.digits;
      def.precision = f.decimals;
    }
    def.readOnly = f.kind == fkAutoInc;
    defs.Add(std::move(def));
  }
}

void ALPTable::InternalOpen() {
  // The new handle stays local until the file is open and the definitions are built, so an
  // exception on the way leaves handle_ untouched and IsCursorOpen does not report a half-opened
  // table.
  auto handle = std::make_unique<AlpFile>();
  Check(handle->Open(FilePath(), readOnly_, exclusive_));
  BuildFieldDefs(*handle);
  handle->First();
  handle_ = std::move(handle);
}

void ALPTable::InternalClose() {
  // Streams are destroyed without passing through ReleaseStream, so bytes not yet released are not
  // written to the record, and pointers given out by InternalCreateBlobStream end here.
  streams_.clear();
  if (handle_) handle_->Close();
  handle_.reset();
}

bool ALPTable::KeepsText(std::string_view ansi) const { return !handle_ || handle_->KeepsText(ansi); }

bool ALPTable::IsCursorOpen() const { return handle_ && handle_->IsOpen(); }

// While the table is closed, a temporary engine file opened read-only and shared supplies the
// definitions; handle_ is not set, so the dataset stays closed.
void ALPTable::InternalInitFieldDefs() {
  if (handle_) {
    BuildFieldDefs(*handle_);
    return;
  }
  AlpFile file;
  if (file.Open(FilePath(), true, false) != AlpResult::kOk) return;  // definitions stay as they were
  BuildFieldDefs(file);
}

size_t ALPTable::GetRecordSize() const { return handle_ ? handle_->DataLength() : 0; }

void ALPTable::InternalInitRecord(data::RecordBuffer& buffer) {
  // Clears the whole buffer first, so bytes that Blank does not write hold zero instead of remains
  // of an earlier record.
  std::fill(buffer.data.begin(), buffer.data.end(), 0);
  handle_->Blank(buffer.data);
}

// Moves the engine, reads the record into the buffer and stores the engine's position as bookmark,
// which InternalPost and InternalDelete later use to return to it. Reaching either end is a normal
// result and does not throw, even with doCheck.
data::GetResult ALPTable::GetRecord(data::RecordBuffer& buffer, data::GetMode mode, bool doCheck) {
  // Any read may move the engine off the place a delete left it, so the next InternalSetToRecord
  // must position again.
  afterDelete_ = false;
  AlpResult r;
  switch (mode) {
    case data::GetMode::Next: r = handle_->Next(buffer.data); break;
    case data::GetMode::Prior: r = handle_->Prior(buffer.data); break;
    default: r = handle_->Current(buffer.data); break;
  }
  if (r == AlpResult::kOk) {
    int64_t position = 0;
    r = handle_->Position(position);
    if (r == AlpResult::kOk) {
      buffer.bookmark = position;
      buffer.flag = data::BookmarkFlag::Current;
      return data::GetResult::Ok;
    }
  }
  if (r == AlpResult::kBeginOfFile) return data::GetResult::Bof;
  if (r == AlpResult::kEndOfFile) return data::GetResult::Eof;
  if (doCheck) throw ALPException(r);
  return data::GetResult::Error;
}

void ALPTable::InternalFirst() { Check(handle_->First()); }
void ALPTable::InternalLast() { Check(handle_->Last()); }

void ALPTable::InternalGotoBookmark(const data::Bookmark& bookmark) {
  if (bookmark) Check(handle_->GoTo(*bookmark));
}

void ALPTable::InternalSetToRecord(const data::RecordBuffer& buffer) {
  // The flag works once: the first call after a delete leaves the engine where it stands, and
  // later calls position by the buffer again.
  if (afterDelete_) {
    afterDelete_ = false;
    return;
  }
  DataSet::InternalSetToRecord(buffer);
}

// Gives -1 when closed or when the engine cannot count; a count too large for int is capped at
// INT32_MAX.
int ALPTable::GetRecordCount() {
  int64_t count = 0;
  if (!handle_ || handle_->RecordCount(count) != AlpResult::kOk) return -1;
  return static_cast<int>(std::min<int64_t>(count, INT32_MAX));
}

int ALPTable::GetRecNo() { return ActiveBuffer().flag == data::BookmarkFlag::Inserted ? -1 : 0; }

bool ALPTable::GetFieldData(const data::Field& field, const data::RecordBuffer& buffer, data::Value& out) {
  // A buffer shorter than the record data would let the decoder read past its end, so it counts as
  // having no value.
  if (!handle_ || buffer.data.size() < handle_->DataLength()) return false;
  Value v;
  Check(handle_->GetField(field.FieldNo(), buffer.data, v));
  struct Convert {
    data::FieldType type;
    data::Value& out;
    bool operator()(std::monostate) const { return false; }
    bool operator()(InvalidDate) const { return false; }  // an impossible stored date shows empty
    bool operator()(bool b) const { return out = b, true; }
    bool operator()(int64_t i) const { return out = i, true; }
    bool operator()(double d) const {
      // The engine hands dates and times over as plain doubles; only the field's type tells them
      // from numbers, so they are wrapped here and unwrapped again in SetFieldData.
      if (IsDateKind(type)) out = data::DateTime{d};
      else out = d;
      return true;
    }
    bool operator()(const std::string& s) const { return out = s, true; }
  };
  return std::visit(Convert{field.DataType(), out}, v);
}

void ALPTable::SetFieldData(data::Field& field, data::RecordBuffer& buffer, const data::Value* value) {
  // With a null `value`, v stays in its empty state, and that is what PutField receives to clear
  // the field.
  Value v;
  if (value) {
    struct Convert {
      Value operator()(std::monostate) const { return {}; }
      Value operator()(bool b) const { return b; }
      Value operator()(int64_t i) const { return i; }
      Value operator()(double d) const { return d; }
      Value operator()(data::DateTime d) const { return d.value; }
      Value operator()(const std::string& s) const { return s; }
    };
    v = std::visit(Convert{}, *value);
  }
  Check(handle_->PutField(field.FieldNo(), v, buffer.data));
  // Reached only when PutField succeeded, so a rejected value does not mark the field for
  // InternalPost.
  MarkChanged(field.FieldNo());
}

void ALPTable::MarkChanged(int fieldNo) {
  if (fieldNo < 1) return;
  // Field numbers start at 1 and slots at 0. The vector grows only as far as needed: marking field
  // 5 first gives five slots with only the last one set.
  if (changed_.size() < static_cast<size_t>(fieldNo)) changed_.resize(static_cast<size_t>(fieldNo), false);
  changed_[static_cast<size_t>(fieldNo - 1)] = true;
}

void ALPTable::InternalEdit() { changed_.clear(); }
void ALPTable::InternalInsert() { changed_.clear(); }
void ALPTable::InternalCancel() { changed_.clear(); }

data::BlobStream* ALPTable::InternalCreateBlobStream(data::Field& field, data::BlobMode mode) {
  auto stream = std::make_unique<Stream>(*this, field, mode);
  data::Value stored;
  // The stream starts with the field's present bytes in every mode, so a holder that changes only
  // part of them writes the rest back unchanged.
  if (const data::RecordBuffer* buffer = CurrentBuffer(); buffer && GetFieldData(field, *buffer, stored)) {
    if (auto* s = std::get_if<std::string>(&stored)) stream->MutableBytes() = *s;
  }
  streams_.push_back(std::move(stream));
  return streams_.back().get();
}

void ALPTable::ReleaseStream(Stream* stream) {
  auto it = std::find_if(streams_.begin(), streams_.end(), [stream](const auto& s) { return s.get() == stream; });
  if (it == streams_.end()) return;
  // Taking ownership before the erase keeps the stream alive while its bytes are stored below; it
  // is destroyed when this method returns.
  std::unique_ptr<Stream> owned = std::move(*it);
  streams_.erase(it);
  if (owned->Mode() == data::BlobMode::Read || !handle_) return;
  // Outside an edit or insert there is no pending record to receive the bytes, so they are
  // dropped.
  if (State() != data::DataSetState::Edit && State() != data::DataSetState::Insert) return;
  // Called from a stream holder's release, which must not throw.
  AlpResult r = handle_->PutField(owned->OwnerField().FieldNo(), owned->Bytes(), ActiveBuffer().data);
  if (r != AlpResult::kOk) InternalHandleException(ALPException(r));
  else MarkChanged(owned->OwnerField().FieldNo());
}

// A post is a read-modify-write under the table's change lock: the record is read again from
// the file and only the fields changed in this edit replace its bytes, so a change another
// program stored while this one was being typed is kept.
void ALPTable::InternalPost() {
  if (State() != data::DataSetState::Edit && State() != data::DataSetState::Insert) return;
  ChangeLock lock(*handle_);
  Check(lock.result());
  data::RecordBuffer& buffer = ActiveBuffer();
  if (State() == data::DataSetState::Insert) {
    // A new record is stored after the last one and becomes the engine's current record.
    Check(handle_->Append(buffer.data));
    changed_.clear();
    return;
  }
  if (!buffer.bookmark) throw ALPException(AlpResult::kBufferEmpty);
  // The engine may stand on another record by now, so it returns to the bookmark before reading
  // and updating.
  Check(handle_->GoTo(*buffer.bookmark));
  std::vector<uint8_t> stored(handle_->DataLength());
  Check(handle_->Current(stored));
  for (const FieldDef& f : handle_->Fields()) {
    const size_t i = static_cast<size_t>(f.number - 1);
    // changed_ may be shorter than the field list; fields beyond its end were not assigned and
    // keep the file's bytes. If only a field at offset 10 with length 4 was changed, just bytes 10
    // to 13 are replaced.
    if (i < changed_.size() && changed_[i])
      std::copy_n(buffer.data.begin() + static_cast<ptrdiff_t>(f.offset), f.length,
                  stored.begin() + static_cast<ptrdiff_t>(f.offset));
  }
  Check(handle_->Update(stored));
  // The buffer takes the merged record, so it also shows what other programs stored in the fields
  // left alone here.
  std::copy(stored.begin(), stored.end(), buffer.data.begin());
  // Cleared only after the update succeeded; when a step above throws, the marks remain and a
  // second post covers the same fields.
  changed_.clear();
}

// Under the change lock too: a Paradox delete rewrites the record's whole block.
void ALPTable::InternalDelete() {
  ChangeLock lock(*handle_);
  Check(lock.result());
  const data::RecordBuffer& buffer = ActiveBuffer();
  if (!buffer.bookmark) throw ALPException(AlpResult::kBufferEmpty);
  Check(handle_->GoTo(*buffer.bookmark));
  Check(handle_->Delete());
  // Set last, so a failed delete leaves InternalSetToRecord positioning as usual.
  afterDelete_ = true;
}

}  // namespace association

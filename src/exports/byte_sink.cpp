/*
 * Collects export output in a buffer before a file beside the target, and cuts text into lines for
 * any sink. Write fills the buffer and Flush stores it at the running offset written_. Only Commit
 * moves the file into place; without it the destructor drops the file.
 */
#include "exports/byte_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "exports/export_messages.h"
#include "platform/file_place.h"
#include "platform/text.h"

namespace exports {
namespace {

constexpr size_t kBufferSize = 1 << 16;

[[noreturn]] void Fail(const char* pattern, const std::filesystem::path& path, int code) {
  throw ExportFailure(platform::FillPlaceholders(pattern, {path.string(), platform::SystemErrorText(code)}));
}

// A refused target (a table file) says why in full; other failures by their system reason.
[[noreturn]] void Fail(const char* pattern, const std::filesystem::path& path, const platform::FileError& e) {
  if (e.code() == EINVAL) throw ExportFailure(platform::FillPlaceholders(pattern, {path.string(), e.what()}));
  Fail(pattern, path, e.code());
}

}  // namespace

FileSink::FileSink(std::filesystem::path target) : target_(std::move(target)) {
  try {
    file_ = std::make_unique<platform::AsideFile>(target_);
  } catch (const platform::FileError& e) {
    Fail(messages::kCannotCreate, target_, e);
  }
  buffer_.reserve(kBufferSize);
}

FileSink::~FileSink() {
  if (!committed_) Discard();
}

void FileSink::Discard() { file_.reset(); }

void FileSink::Write(std::string_view bytes) {
  if (!file_) throw ExportFailure(platform::FillPlaceholders(messages::kCannotWrite, {target_.string(), messages::kFileClosed}));
  // With 65,000 bytes waiting, a piece of 1,000 would make 66,000, over the 65,536 limit, so the
  // waiting bytes go out first.
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    // Nothing waiting is overwritten: a piece this large either caused the flush above or, at
    // exactly 65,536 bytes, found the buffer empty.
    buffer_.assign(bytes);
    Flush();
  } else {
    buffer_.append(bytes);
  }
}

void FileSink::Flush() {
  try {
    file_->Stream().WriteAt(buffer_.data(), buffer_.size(), written_);
  } catch (const platform::FileError& e) {
    Fail(messages::kCannotWrite, target_, e.code());
  }
  // Moved on only after the write succeeded, so a failed flush leaves the offset and the buffer
  // matching each other.
  written_ += buffer_.size();
  buffer_.clear();
}

void FileSink::Rewind() {
  if (!file_) throw ExportFailure(platform::FillPlaceholders(messages::kCannotWrite, {target_.string(), messages::kFileClosed}));
  buffer_.clear();
  try {
    file_->Stream().SetSize(0);
  } catch (const platform::FileError& e) {
    Fail(messages::kCannotWrite, target_, e.code());
  }
  // The next flush starts at the front of the emptied file again.
  written_ = 0;
}

void FileSink::Commit() {
  if (!file_) throw ExportFailure(platform::FillPlaceholders(messages::kCannotWrite, {target_.string(), messages::kFileClosed}));
  Flush();
  try {
    file_->Replace();
  } catch (const platform::FileError& e) {
    // Dropped before the throw, so later calls report a closed file. A failure in the Flush above
    // leaves it to the destructor instead.
    file_.reset();
    // A full disk or an I/O error is reported as a failed write, other causes as a failed
    // replacement.
    Fail(e.code() == ENOSPC || e.code() == EIO ? messages::kCannotWrite : messages::kCannotReplace, target_, e);
  }
  file_.reset();
  committed_ = true;
}

// "a\r\n\nb" gives the lines "a", "" and "b": the CR LF pair is skipped as one break, and the lone
// LF then ends an empty line. An empty piece finds no break and gives one empty line.
void LineOutput::Add(std::string_view piece) {
  static constexpr std::string_view kCrLf = "\r\n";
  size_t start = 0;
  for (;;) {
    size_t brk = piece.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) {
      sink_.Write(piece.substr(start));
      sink_.Write(kCrLf);
      return;
    }
    sink_.Write(piece.substr(start, brk - start));
    sink_.Write(kCrLf);
    start = brk + ((piece[brk] == '\r' && brk + 1 < piece.size() && piece[brk + 1] == '\n') ? 2 : 1);
    if (start == piece.size()) return;  // a closing break adds no empty line
  }
}

}  // namespace exports

#include "exports/byte_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "exports/export_messages.h"
#include "platform/text.h"

namespace exports {
namespace {

constexpr size_t kBufferSize = 1 << 16;

[[noreturn]] void Fail(const char* pattern, const std::filesystem::path& path, int code) {
  throw ExportFailure(platform::FillPlaceholders(pattern, {path.string(), platform::SystemErrorText(code)}));
}

}  // namespace

FileSink::FileSink(std::filesystem::path target) : target_(std::move(target)) {
  std::filesystem::path folder = target_.parent_path();
  std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) Fail(messages::kCannotCreate, target_, errno);
  temp_ = pattern;
  // mkstemp makes the file private; give it the mode a plainly created file would have.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  buffer_.reserve(kBufferSize);
}

FileSink::~FileSink() {
  if (!committed_) Discard();
}

void FileSink::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void FileSink::Write(std::string_view bytes) {
  if (fd_ < 0) throw ExportFailure(platform::FillPlaceholders(messages::kCannotWrite, {target_.string(), messages::kFileClosed}));
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes);
    Flush();
  } else {
    buffer_.append(bytes);
  }
}

void FileSink::Flush() {
  const char* p = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(messages::kCannotWrite, target_, errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  buffer_.clear();
}

void FileSink::Rewind() {
  if (fd_ < 0) throw ExportFailure(platform::FillPlaceholders(messages::kCannotWrite, {target_.string(), messages::kFileClosed}));
  buffer_.clear();
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) Fail(messages::kCannotWrite, target_, errno);
}

void FileSink::Commit() {
  if (fd_ < 0) throw ExportFailure(platform::FillPlaceholders(messages::kCannotWrite, {target_.string(), messages::kFileClosed}));
  Flush();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(messages::kCannotWrite, target_, errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(messages::kCannotReplace, target_, errno);
  temp_.clear();
  committed_ = true;
}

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

// Where the writers put their bytes: a memory buffer (clipboard, tests) or a file that is
// written beside its target and moved over it only once complete, so a failed export
// leaves an earlier file of that name as it was. Memory use of the file sink is bounded
// by its buffer, whatever the size of the output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {
class AsideFile;
}

namespace exports {

// A failure to produce the output; the run reports it as "not exported".
class ExportFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Forgets everything written so far.
  virtual void Rewind() = 0;
};

class MemorySink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { data_.append(bytes); }
  void Rewind() override { data_.clear(); }
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
};

class FileSink final : public ByteSink {
 public:
  // Creates the temporary file beside `target`. Throws ExportFailure.
  explicit FileSink(std::filesystem::path target);
  // Removes the temporary file unless Commit() succeeded.
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // Both throw ExportFailure on an I/O error.
  void Write(std::string_view bytes) override;
  void Rewind() override;
  // Writes out the buffer, closes the file and puts it in place of the target, replacing
  // any file of that name. Throws ExportFailure; the target is then untouched.
  void Commit();

  const std::filesystem::path& Target() const { return target_; }

 private:
  void Flush();
  void Discard();

  std::filesystem::path target_;
  std::unique_ptr<platform::AsideFile> file_;  // null once committed or discarded
  uint64_t written_ = 0;
  std::string buffer_;
  bool committed_ = false;
};

// Output lines of the line-based targets: each piece is split at line breaks (CR LF, CR or
// LF) into lines, and every line is ended by CR LF. An empty piece is one empty line.
class LineOutput {
 public:
  explicit LineOutput(ByteSink& sink) : sink_(sink) {}
  void Add(std::string_view piece);

 private:
  ByteSink& sink_;
};

}  // namespace exports

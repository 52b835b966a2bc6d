// Building blocks of the expression language: value kinds, the growable output buffers
// that evaluation writes into, and the flat evaluation node that the compiled list is
// made of. A compiled expression is a post-order list of nodes; each node reads its
// arguments from buffers of its own and writes its value into its parent's buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dbf {

// One byte in buffers and signatures; the codes are those of the stored word kinds.
enum class ValueKind : uint8_t {
  vkBoolean = 0,
  vkInteger = 1,
  vkLargeInt = 2,
  vkFloat = 3,
  vkDateTime = 4,
  vkString = 5,
  vkLeftBracket = 6,
  vkRightBracket = 7,
  vkComma = 8,
  vkUnknown = 9,
};

// The kind named by a signature letter (B I L F D S); any other letter is vkUnknown.
ValueKind KindOfLetter(char letter);

// Compile errors of the expression language.
class ParserException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Number literals that do not convert ("'2e3' is not a valid integer value").
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A growable output buffer. It only grows, in 32-byte steps, so that evaluation in the
// steady state never allocates. Fixed-size values are written at the write position without
// moving it; texts are appended and kept zero-terminated.
class DynamicType {
 public:
  static constexpr int32_t kStep = 32;

  DynamicType() = default;
  DynamicType(const DynamicType&) = delete;
  DynamicType& operator=(const DynamicType&) = delete;

  // Allocates the first block (32 bytes, zeroed). Without it the buffer holds nothing.
  void Allocate();
  bool Allocated() const { return block_ != nullptr; }

  char* Start() const { return block_.get(); }
  char* Position() const { return pos_; }
  int32_t Size() const { return size_; }
  int32_t Written() const { return static_cast<int32_t>(pos_ - block_.get()); }

  void Reset() { pos_ = block_.get(); }
  // Makes sure `n` more bytes fit after the write position.
  void MakeRoom(int64_t n) {
    if (Written() + n > size_) Grow(Written() + n);
  }
  // Appends `n` bytes and a zero byte after them (not counted).
  void Append(const char* text, int64_t n) {
    MakeRoom(n + 4);
    if (n > 0) std::memcpy(pos_, text, static_cast<size_t>(n));
    pos_ += n;
    *pos_ = '\0';
  }
  // Appends `n` copies of `c`.
  void AppendFill(char c, int64_t n) {
    MakeRoom(n + 4);
    if (n > 0) std::memset(pos_, c, static_cast<size_t>(n));
    pos_ += n;
    *pos_ = '\0';
  }
  // Writes a fixed-size value at the write position.
  template <typename T>
  void Put(const T& value) {
    MakeRoom(sizeof(T));
    std::memcpy(pos_, &value, sizeof(T));
  }
  // Reads a fixed-size value from the buffer start.
  template <typename T>
  T Get() const {
    T value;
    std::memcpy(&value, block_.get(), sizeof(T));
    return value;
  }
  // The text at the buffer start, up to its zero byte (never past the block).
  std::string_view Text() const {
    if (!block_) return {};
    return std::string_view(block_.get(), strnlen(block_.get(), static_cast<size_t>(size_)));
  }

  // Link-time bookkeeping: the number of nodes that write into this buffer.
  int32_t writers = 0;

 private:
  void Grow(int64_t needed);

  std::unique_ptr<char[]> block_;
  char* pos_ = nullptr;
  int32_t size_ = 0;
};

class ExprWord;
struct EvalNode;

// An evaluation routine: reads the node's arguments, writes into its result buffer.
using ExprFunc = void (*)(EvalNode& node);

constexpr int kMaxArgs = 6;

// One step of the compiled list.
struct EvalNode {
  EvalNode() = default;
  EvalNode(const EvalNode&) = delete;
  EvalNode& operator=(const EvalNode&) = delete;

  ExprFunc func = nullptr;
  DynamicType* result = nullptr;  // the parent's argument buffer, or the parser's result
  const ExprWord* word = nullptr;
  bool reset = false;  // first writer into `result`: rewinds it before writing

  // Operands: where the value lives and, for a fixed-length text, its length.
  const void* valueRef = nullptr;
  const int32_t* lengthRef = nullptr;

  // Functions and operators: one buffer per argument, filled by the children.
  int argCount = 0;
  DynamicType args[kMaxArgs];
  ValueKind argKinds[kMaxArgs] = {ValueKind::vkUnknown, ValueKind::vkUnknown, ValueKind::vkUnknown,
                                  ValueKind::vkUnknown, ValueKind::vkUnknown, ValueKind::vkUnknown};

  template <typename T>
  T Arg(int i) const {
    return args[i].Get<T>();
  }
  const char* ArgText(int i) const { return args[i].Start(); }
};

// ASCII-only case change and case-insensitive comparison, as names are matched.
char AsciiLower(char c);
std::string AsciiLowerCase(std::string_view text);
int CompareNames(std::string_view a, std::string_view b);

}  // namespace dbf

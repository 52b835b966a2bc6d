// Paradox 7 table creation. The header takes 2048 bytes: the fixed part, the 2-byte field
// types and sizes from 120, the table-name and field-name pointers (meaningful only in
// memory, written as zero), the 261-byte table name, the field names, the field numbers and
// the sort order name. Data blocks of 2 to 4 KiB follow, chained in file order.
#include "association/paradox_create.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "association/alp_bytes.h"
#include "platform/file.h"

namespace association {
namespace {

constexpr size_t kHeaderLength = 2048;
constexpr size_t kBlockHeader = 6;

int FixedSize(int type) {
  switch (type) {
    case paradox_type::kShort: return 2;
    case paradox_type::kDate:
    case paradox_type::kLong:
    case paradox_type::kTime:
    case paradox_type::kAutoInc: return 4;
    case paradox_type::kCurrency:
    case paradox_type::kNumber:
    case paradox_type::kTimestamp: return 8;
    case paradox_type::kLogical: return 1;
    default: return 0;
  }
}

}  // namespace

AlpResult CreateParadoxTable(const std::filesystem::path& path, const std::vector<ParadoxFieldSpec>& fields,
                             int blankRecords) {
  const size_t n = fields.size();
  if (n == 0 || n > 255 || blankRecords < 0) return AlpResult::kInvalidFieldDescriptor;
  size_t recordLength = 0;
  std::vector<int> sizes;  // as the header stores them
  for (const ParadoxFieldSpec& f : fields) {
    if (f.name.empty() || f.name.size() > 25) return AlpResult::kInvalidFieldDescriptor;
    if (f.type == paradox_type::kBCD) {
      // The header keeps the decimal places; the value always takes 17 bytes.
      if (f.size < 0 || f.size > 32) return AlpResult::kInvalidFieldDescriptor;
      sizes.push_back(f.size);
      recordLength += 17;
      continue;
    }
    int size = FixedSize(f.type);
    if (size == 0) {
      if (f.type != paradox_type::kAlpha && f.type != paradox_type::kBytes) return AlpResult::kInvalidFieldDescriptor;
      if (f.size < 1 || f.size > 255) return AlpResult::kInvalidFieldDescriptor;
      size = f.size;
    }
    sizes.push_back(size);
    recordLength += static_cast<size_t>(size);
  }
  size_t blockKiB = 2;
  while (blockKiB <= 4 && blockKiB * 1024 - kBlockHeader < recordLength) ++blockKiB;
  if (blockKiB > 4) return AlpResult::kInvalidFieldDescriptor;
  const size_t blockSize = blockKiB * 1024;
  const size_t perBlock = (blockSize - kBlockHeader) / recordLength;
  const size_t blocks = (static_cast<size_t>(blankRecords) + perBlock - 1) / perBlock;
  if (blocks > 0xFFFF) return AlpResult::kInvalidFieldDescriptor;

  std::vector<uint8_t> header(kHeaderLength, 0);
  MutableBytes h = header;
  WriteLE16(h, 0x00, static_cast<uint16_t>(recordLength));
  WriteLE16(h, 0x02, static_cast<uint16_t>(kHeaderLength));
  WriteU8(h, 0x04, 2);  // a table without primary index
  WriteU8(h, 0x05, static_cast<uint8_t>(blockKiB));
  WriteLE32(h, 0x06, static_cast<uint32_t>(blankRecords));
  WriteLE16(h, 0x0A, static_cast<uint16_t>(blocks));  // blocks in use
  WriteLE16(h, 0x0C, static_cast<uint16_t>(blocks));  // blocks in the file
  WriteLE16(h, 0x0E, static_cast<uint16_t>(blocks > 0 ? 1 : 0));
  WriteLE16(h, 0x10, static_cast<uint16_t>(blocks));
  WriteU8(h, 0x15, 0);
  WriteLE16(h, 0x21, static_cast<uint16_t>(n));
  WriteLE16(h, 0x23, 0);  // primary key fields
  WriteU8(h, 0x39, 0x0C);  // Paradox 7
  WriteLE16(h, 0x3A, static_cast<uint16_t>(blocks));
  WriteLE16(h, 0x58, 0x0106);
  WriteLE16(h, 0x5A, 0x0106);
  WriteLE32(h, 0x60, static_cast<uint32_t>(std::time(nullptr)));
  WriteLE16(h, 0x64, static_cast<uint16_t>(n + 1));
  WriteLE16(h, 0x68, static_cast<uint16_t>(n));
  WriteLE16(h, 0x6A, 1252);
  size_t pos = 0x78;
  for (size_t i = 0; i < n; ++i) {
    WriteU8(h, pos++, static_cast<uint8_t>(fields[i].type));
    WriteU8(h, pos++, static_cast<uint8_t>(sizes[i]));
  }
  pos += 4 + 4 * n;  // the pointers
  std::string tableName = path.stem().string().substr(0, 260);
  std::memcpy(header.data() + pos, tableName.data(), tableName.size());
  pos += 261;
  for (const ParadoxFieldSpec& f : fields) {
    if (pos + f.name.size() + 1 > kHeaderLength) return AlpResult::kInvalidFieldDescriptor;
    std::memcpy(header.data() + pos, f.name.data(), f.name.size());
    pos += f.name.size() + 1;
  }
  static constexpr char kSortOrder[] = "ascii";
  if (pos + 2 * n + sizeof kSortOrder > kHeaderLength) return AlpResult::kInvalidFieldDescriptor;
  for (size_t i = 0; i < n; ++i, pos += 2) WriteLE16(h, pos, static_cast<uint16_t>(i + 1));
  std::memcpy(header.data() + pos, kSortOrder, sizeof kSortOrder);

  std::vector<uint8_t> data(kHeaderLength + blocks * blockSize, 0);
  std::copy(header.begin(), header.end(), data.begin());
  size_t left = static_cast<size_t>(blankRecords);
  for (size_t k = 1; k <= blocks; ++k) {
    MutableBytes block = MutableBytes(data).subspan(kHeaderLength + (k - 1) * blockSize, blockSize);
    size_t here = std::min(left, perBlock);
    left -= here;
    WriteLE16(block, 0, static_cast<uint16_t>(k < blocks ? k + 1 : 0));
    WriteLE16(block, 2, static_cast<uint16_t>(k - 1));
    WriteLE16(block, 4, static_cast<uint16_t>((here - 1) * recordLength));
  }

  if (platform::FileExists(path)) return AlpResult::kCannotOpen;
  platform::File file;
  try {
    file = platform::File::Open(path, platform::Access::ReadWrite, platform::Share::DenyWrite, true);
  } catch (const std::exception&) {
    return AlpResult::kCannotOpen;
  }
  try {
    if (file.WriteAt(data.data(), data.size(), 0) != data.size()) throw std::runtime_error("short write");
    file.Close();
  } catch (const std::exception&) {
    file.Close();
    try {
      platform::DeleteFile(path);
    } catch (...) {
      // The write failure is what is reported; a half-made file that will not go stays behind.
    }
    return AlpResult::kCannotWrite;
  }
  return AlpResult::kOk;
}

}  // namespace association

// Memo reader: a .dbt of any bytes is opened as the memo file of a dBase III and of a
// dBase IV table (their value blocks differ) and the value at every block is read.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "dbf/memo_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchDir() / "table.dbt";
  fuzz::WriteFile(path, data, size);
  for (dbf::DbfVersion version : {dbf::dvBase3, dbf::dvBase4}) {
    try {
      dbf::DbaseMemoFile memo(path, dbf::pmReadOnly, false, 0, version);
      memo.Open();
      const int32_t blockSize = std::max<int32_t>(memo.BlockSize(), 1);
      const int32_t blocks = static_cast<int32_t>(std::min<size_t>(size / static_cast<size_t>(blockSize) + 2, 256));
      std::string value;
      for (int32_t b = -1; b <= blocks; ++b) memo.ReadMemo(b, value);
      memo.ReadMemo(memo.NextFreeBlock(), value);
      memo.Close();
    } catch (const std::exception& e) {
      fuzz::Refused(e);
    }
  }
  return 0;
}

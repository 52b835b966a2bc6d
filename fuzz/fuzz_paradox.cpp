// Association engine: a table file of any bytes (recognised by content, so Paradox above
// all, but dBase, Clarion and the private format too) is opened, walked both ways with
// every field decoded, then its first record is written back, changed and a record added.
// Result codes are the expected refusals; the engine must never throw on file content.
#include <cstdint>
#include <vector>

#include "association/alp_file.h"
#include "platform/regional.h"
#include "fuzz_support.h"

namespace {

using association::AlpFile;
using association::AlpResult;

constexpr int kMaxSteps = 4096;

// Dates are shown as the windows and tatamix-admin show them: a value read from the file
// must be one a calendar date exists for.
void DecodeAll(const AlpFile& file, const std::vector<uint8_t>& data) {
  for (int f = 1; f <= file.FieldCount(); ++f) {
    association::Value v;
    if (file.GetField(f, data, v) != AlpResult::kOk) continue;
    const association::FieldKind kind = file.Fields()[static_cast<size_t>(f - 1)].kind;
    if (const double* d = std::get_if<double>(&v);
        d && (kind == association::fkDate || kind == association::fkDateTime || kind == association::fkTime))
      platform::FormatDateTime(*d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchDir() / "Tatamix.db";
  fuzz::WriteFile(path, data, size);
  AlpFile file;
  if (file.Open(path, false, false) != AlpResult::kOk) return 0;
  std::vector<uint8_t> record(file.DataLength());
  int steps = 0;
  while (steps++ < kMaxSteps && file.Next(record) == AlpResult::kOk) DecodeAll(file, record);
  file.Last();
  steps = 0;
  while (steps++ < kMaxSteps && file.Prior(record) == AlpResult::kOk) DecodeAll(file, record);
  int64_t count = 0;
  file.RecordCount(count);

  file.First();
  if (file.Next(record) == AlpResult::kOk) {
    int64_t position = 0;
    file.Position(position);
    file.Update(record);
    file.GoTo(position);
    for (int f = 1; f <= file.FieldCount(); ++f) {
      association::Value v;
      if (file.GetField(f, record, v) == AlpResult::kOk) file.PutField(f, v, record);
    }
    file.Update(record);
    file.Delete();
  }
  file.Blank(record);
  if (file.Append(record) == AlpResult::kOk) {
    file.First();
    steps = 0;
    while (steps++ < kMaxSteps && file.Next(record) == AlpResult::kOk) DecodeAll(file, record);
  }
  file.Close();
  return 0;
}

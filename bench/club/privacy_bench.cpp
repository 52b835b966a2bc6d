// Personal data on a club of 10,000 members: erasing one member (the record, its memos, the
// index's unused bytes, the register), the former members listed for the window, and an
// encrypted backup of the set (the stream's cost; Argon2id at its minimum here, since its own
// cost is chosen, about a second, and paid once per backup).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "club/encrypted_backup.h"
#include "club/erasure.h"
#include "club/retention.h"
#include "support/generated_members.h"

namespace {

constexpr int kMembers = 10000;

const std::filesystem::path& Club() {
  static bench_support::ScratchFolder scratch("tatamix_privacy_bench");
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    return true;
  }();
  (void)made;
  return scratch.path();
}

void BM_EraseOneMember(benchmark::State& state) {
  const std::filesystem::path& folder = Club();
  int32_t next = 1;
  for (auto _ : state) {
    const club::ErasureReport report = club::EraseMember(folder, next++);
    benchmark::DoNotOptimize(report);
  }
  state.counters["members"] = kMembers;
}
BENCHMARK(BM_EraseOneMember)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FormerMembers(benchmark::State& state) {
  const std::filesystem::path& folder = Club();
  size_t listed = 0;
  for (auto _ : state) {
    const std::vector<club::FormerMember> former = club::FormerMembers(folder, 3, 2026);
    listed = former.size();
    benchmark::DoNotOptimize(former);
  }
  state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_FormerMembers)->Unit(benchmark::kMillisecond);

void BM_EncryptedBackup(benchmark::State& state) {
  const std::filesystem::path& folder = Club();
  ::setenv("TATAMIX_ARCHIVE_LIMITS", "min", 1);
  bench_support::ScratchFolder usb("tatamix_privacy_usb");
  uint64_t bytes = 0;
  int n = 0;
  for (auto _ : state) {
    members::BackupOptions options;
    options.setName = "Tatamix-bench-" + std::to_string(n++);
    const club::EncryptedBackup backup = club::WriteEncryptedBackup(folder, usb.path(), "phrase du banc", options);
    bytes = backup.bytes;
    std::filesystem::remove(backup.archive);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  ::unsetenv("TATAMIX_ARCHIVE_LIMITS");
}
BENCHMARK(BM_EncryptedBackup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// " Suivi des règlements" on 10,000 members of one season with 30,000 payments (a tenth of
// them cheques still to cash, some aid codes, some split across families of three): from the
// menu's command to the window shown with who still owes; the target is under 200 ms.
#include <QApplication>
#include <QTreeWidget>
#include <chrono>
#include <random>

#include "app/payment_windows.h"
#include "club/family_register.h"
#include "club/payment_register.h"
#include "support/generated_members.h"
#include "support/gui_bench_main.h"
#include "ui/scripted_dialogs.h"

namespace {

constexpr int kMembers = 10000;
constexpr int kPayments = 30000;

// The payments appended straight to the table, as a season of recordings leaves them.
void WritePayments(const std::filesystem::path& folder) {
  club::MemberTable members(folder, false);
  const std::vector<club::MemberFacts> facts = members.ReadAll();
  club::PaymentRegister reg(folder, true, true);
  std::mt19937 rng(38);
  std::vector<uint8_t> record = reg.Table().NewRecord();
  for (int i = 0; i < kPayments; ++i) {
    club::PaymentRow p;
    p.member = 1 + i % kMembers;
    p.fingerprint = facts[p.member].fingerprint;
    p.season = 2026;
    p.received = "202609" + std::to_string(10 + i % 19);
    p.cents = 500 + static_cast<int64_t>(rng() % 4000);
    p.method = static_cast<club::PaymentMethod>(i % club::kPaymentMethodCount);
    if (p.method == club::PaymentMethod::kCheque) {
      p.number = std::to_string(1000000 + i);
      p.bank = "BANQUE " + std::to_string(i % 7);
      if (i % 3 == 0) p.cashOn = "20261015";
    }
    if (club::IsAid(p.method)) p.aid = club::AidStatus::kAwaiting;
    if (i % 10 == 0 && p.member + 2 <= kMembers) {  // a split across three members
      p.group = "G" + std::to_string(i);
      p.parts = 3;
      for (int k = 0; k < 3; ++k, ++i) {
        club::PaymentRow share = p;
        share.member = p.member + k;
        share.fingerprint = facts[share.member].fingerprint;
        reg.Table().File().InitRecord(record.data());
        reg.Encode(share, record.data());
        reg.Table().Append(record);
      }
      --i;
      continue;
    }
    reg.Table().File().InitRecord(record.data());
    reg.Encode(p, record.data());
    reg.Table().Append(record);
  }
  // Families of three with a discount from the second child, for one member in ten.
  club::FamilyRegister families(folder, true, true);
  for (int32_t first = 1; first + 2 <= kMembers; first += 30) {
    club::Family f;
    f.payer = "FAMILLE " + std::to_string(first);
    f.rule = {club::DiscountKind::kPercent, 1000, 2};
    const int32_t id = families.Add(f);
    for (int32_t m = first; m < first + 3; ++m) families.AddMember(id, m, facts[m].fingerprint);
  }
}

void FollowUpOpens(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_payment_window_bench");
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    bench_support::PutEveryoneIn(scratch.path(), 2026);
    WritePayments(scratch.path());
    return true;
  }();
  (void)made;
  ui::ScriptedDialogs dialogs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app::PaymentFollowUpWindow window(scratch.path(), dialogs, {}, {});
    window.show();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    if (window.findChild<QTreeWidget*>("ListeDus")->topLevelItemCount() == 0) state.SkipWithError("nobody owes");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.counters["owing"] = window.findChild<QTreeWidget*>("ListeDus")->topLevelItemCount();
  }
  state.counters["members"] = kMembers;
  state.counters["payments"] = kPayments;
}
BENCHMARK(FollowUpOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunWindowBenchmarks(argc, argv); }

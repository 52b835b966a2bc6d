// " Pièces manquantes" on 10,000 members of one season with 25,000 documents and one member in
// ten competing: from the menu's command to the window shown with every member lacking
// something listed; the target is under 200 ms.
#include <QApplication>
#include <QPrinter>
#include <QTreeWidget>
#include <chrono>

#include "app/document_windows.h"
#include "club/document_register.h"
#include "support/generated_members.h"
#include "support/gui_bench_main.h"
#include "ui/scripted_dialogs.h"

namespace {

constexpr int kMembers = 10000;

// Needs the member table already written. The facts are indexed by record number, which starts at
// 1, so element 0 is never used here.
void MakeDocuments(const std::filesystem::path& folder) {
  const std::vector<club::MemberFacts> members = club::MemberTable(folder, false).ReadAll();
  club::DocumentRegister documents(folder, true, true);
  club::PracticeRegister practice(folder, true, true);
  const char* kinds[] = {"photos", "questionnaire", "autorisation-parentale", "certificat", "assurance"};
  for (int32_t recNo = 1; recNo <= kMembers; ++recNo) {
    // Each member hands in some of the five kinds, certificates of various ages.
    for (int k = 0; k < 5; ++k) {
      // Odd records get kinds 1 and 3, even ones kinds 0, 2 and 4. That is two or three documents
      // each, 25,000 in all, and nobody has all five.
      if ((recNo + k) % 2 != 0) continue;
      club::DocumentRow row;
      row.member = recNo;
      row.fingerprint = members[recNo].fingerprint;
      row.season = 2026;
      row.kind = kinds[k];
      // Records divisible by 3 get the older date for all their documents: member 3 has 20251020,
      // member 4 has 20260915.
      row.date = recNo % 3 ? "20260915" : "20251020";
      documents.Append(row);
    }
    if (recNo % 10 == 0) {
      club::PracticeRow row;
      row.member = recNo;
      row.fingerprint = members[recNo].fingerprint;
      row.season = 2026;
      row.competitor = true;
      row.disciplines = "kata,contact";
      // The practice row is encoded into a raw record buffer and appended to the table directly,
      // whereas the documents go through their register's own Append.
      std::vector<uint8_t> image = practice.Table().NewRecord();
      practice.Encode(row, image.data());
      practice.Table().Append(image);
    }
  }
}

void MissingDocumentsOpens(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_missing_documents_bench");
  // The static initializer fills the folder once per process, however often the library calls this
  // function. Order matters: the members must exist before they are put in the season and before
  // their fingerprints are read for the documents.
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    bench_support::PutEveryoneIn(scratch.path(), 2026);
    MakeDocuments(scratch.path());
    return true;
  }();
  (void)made;
  ui::ScriptedDialogs dialogs;
  QPrinter printer;
  int listed = 0;
  for (auto _ : state) {
    // The timed span covers building the window, showing it and one round of event processing.
    // Counting the list and destroying the window come after the end time.
    const auto start = std::chrono::steady_clock::now();
    app::MissingDocumentsWindow window(scratch.path(), dialogs, "20261001", printer, {});
    window.show();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    listed = window.findChild<QTreeWidget*>("ListeManquants")->topLevelItemCount();
    // An empty list would make a fast but meaningless figure, so it is reported as an error.
    if (listed == 0) state.SkipWithError("nobody listed");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["members"] = kMembers;
  state.counters["listed"] = listed;
}
BENCHMARK(MissingDocumentsOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunWindowBenchmarks(argc, argv); }

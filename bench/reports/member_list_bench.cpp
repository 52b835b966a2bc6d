// The member list over 10,000 members: from the command to its first page drawn as the
// preview draws it (target under 300 ms), and the whole list written to PDF (under 5 s), with
// the process's peak memory (under 100 MB) as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "dbf/dataset/dbf_dataset.h"
#include "members/list_captions.h"
#include "members/member_views.h"
#include "reports/member_list.h"
#include "pages/render/page_painter.h"
#include "support/generated_members.h"

namespace {

constexpr int kMembers = 10000;

// The scratch folder is declared first, so it is destroyed last, after the views on its table. The
// views are held by pointer because they can only be made once the constructor body has written
// that table.
struct Club {
  bench_support::ScratchFolder scratch{"tatamix_list_bench"};
  Club() {
    const char* belts[] = {"Blanches", "Jaunes", "Vertes bleues", "Marrons", "Noires"};
    const char* categories[] = {"Pupilles", "Benjamins", "Minimes", "Cadets"};
    // Seasons fall between 2000 and 2009: a draw of 27 gives 2007.
    bench_support::WriteMembers(scratch.path() / members::kMemberTableFile, kMembers,
                                [&](const bench_support::SetText& set, std::mt19937& rng) {
                                  set("SAISON", std::to_string(2000 + rng() % 10));
                                  set("CATEGORIE", categories[rng() % 4]);
                                  set("CEINTURES", belts[rng() % 5]);
                                });
    views = std::make_unique<members::MemberViews>(scratch.path());
    views->Open();
    pictures = reports::LoadReportPictures(scratch.path());
  }
  std::unique_ptr<members::MemberViews> views;
  members::ListCaptions captions;
  reports::ReportPictures pictures;
};

// Built on the first call, which both benchmarks make before their timed loop, so writing the
// members and opening the views is not measured.
Club& TheClub() {
  static Club club;
  return club;
}

// Linux gives ru_maxrss in kilobytes, so 51200 becomes 50. It is the high-water mark of the whole
// process and never falls: it includes building the table and whatever benchmark ran earlier.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FirstPageShown(benchmark::State& state) {
  Club& club = TheClub();
  for (auto _ : state) {
    auto document = reports::LayMemberList(club.views->Dbf1(), club.captions, club.pictures);
    QImage shown = pages::RenderPage(document->PageAt(0), 96);
    benchmark::DoNotOptimize(shown.bits());
  }
  state.counters["members"] = kMembers;
  state.counters["target_ms"] = 300;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_FirstPageShown)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_WholeListToPdf(benchmark::State& state) {
  Club& club = TheClub();
  QTemporaryDir out;
  // Shares its name with the namespace, which still resolves below: before :: the compiler looks
  // up only namespaces, types and templates, so the variable does not hide it.
  int pages = 0;
  for (auto _ : state) {
    auto document = reports::LayMemberList(club.views->Dbf1(), club.captions, club.pictures);
    // Each iteration writes to the same path, and the count kept is that of the last one; the
    // folder goes when out leaves scope.
    pages = pages::WritePdf(*document, out.filePath("liste.pdf"));
  }
  state.counters["pages"] = pages;
  state.counters["target_ms"] = 5000;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["target_peak_MB"] = 100;
}
BENCHMARK(BM_WholeListToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// 1,000 member cards written to PDF as tatamix-admin print --report cards writes them: the
// selection read from the main view, each card with a 240 × 320 photo and its QR code, 100
// A4 sheets; the target is under 10 s.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "club_reports/member_cards.h"
#include "club_reports/printed_members.h"
#include "members/member_views.h"
#include "pages/render/page_painter.h"
#include "pictures/picture_codecs.h"
#include "support/generated_members.h"

namespace {

constexpr int kCards = 1000;

// The folder is declared first so that it is destroyed last, after the views opened on it. The
// views sit behind a pointer because the constructor has to fill that folder before making them.
struct Club {
  bench_support::ScratchFolder scratch{"tatamix_cards_bench"};
  std::string photo;
  Club() {
    bench_support::WriteFilledMembers(scratch.path(), kCards);
    views = std::make_unique<members::MemberViews>(scratch.path());
    views->Open();
    pictures::RgbImage image{240, 320, std::vector<uint8_t>(240 * 320 * 3)};
    // A varied pattern gives the JPEG detail to encode, which one flat colour would not. It
    // repeats every 251 bytes while a row takes 240 × 3 = 720, so neighbouring rows differ; byte
    // 36 gives 252 % 251 = 1.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 7 % 251);
    photo = pictures::EncodeJpeg(image, 85);
    pictures = reports::LoadReportPictures(scratch.path());
  }
  std::unique_ptr<members::MemberViews> views;
  reports::ReportPictures pictures;
};

Club& TheClub() {
  static Club club;
  return club;
}

void BM_ThousandCardsToPdf(benchmark::State& state) {
  Club& club = TheClub();
  QTemporaryDir out;
  int pages = 0;
  for (auto _ : state) {
    dbf::DbfDataset& view = club.views->Dbf1();
    std::vector<club_reports::PrintedMember> members =
        club_reports::ReadPrintedMembers(view, [&view] { return view.PhysicalRecNo(); }, club.scratch.path(), false);
    for (club_reports::PrintedMember& m : members) m.photo = club.photo;
    auto document = club_reports::LayMemberCards(std::move(members), club_reports::CardLayout::kSheet, {}, club.pictures);
    pages = pages::WritePdf(*document, out.filePath("cards.pdf"));
  }
  // Ten cards go on a sheet, so 1,000 cards must give 100 pages.
  if (pages != kCards / 10) state.SkipWithError("a sheet is missing");
  state.counters["cards"] = kCards;
  state.counters["target_ms"] = 10000;
}
BENCHMARK(BM_ThousandCardsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, whose constructor picks the platform plugin; a value
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

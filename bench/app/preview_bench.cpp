// Opening a report's preview from the main window, offscreen (unless QT_QPA_PLATFORM says
// otherwise):
//   CardPreviewShown  from " Imprimer la fiche   " to the preview window shown with the card
//                     painted; the member has a 2000 x 1500 photo and rich-text results
//                     (target: under 300 ms)
// Run: build/test/bench/app/preview_bench   (the tables are generated in a temporary folder)
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <random>

#include "app/application.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "association/association_schema.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "support/find.h"
#include "ui/error_handler.h"
#include "ui/preview_window.h"
#include "ui/scripted_dialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Jpeg(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; x += 8) image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 85);
  return bytes.toStdString();
}

struct DataFolder {
  DataFolder() {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("tatamix_preview_bench_" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    {
      dbf::DbfFile create(folder / members::kMemberTableFile);
      create.SetMode(dbf::pmExclusiveCreate);
      create.SetDbfVersion(dbf::VersionFromTableLevel(members::kMemberTableLevel));
      create.Open();
      create.CreateStructure(members::MemberFieldDefs(), 512);
    }
    association::CreateAssociationFile(folder / association::kAssociationTableFile);
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, folder);
    view.Open();
    view.Append();
    auto set = [&view](const char* field, const char* utf8) { view.FieldByName(field).SetText(platform::Utf8ToAnsi(utf8)); };
    set("NOM", "LEFEBVRE");
    set("PRENOM", "Chloé");
    set("NAISSANCE", "14/05/1996");
    set("ADRESSE", "12 rue Nationale");
    set("VILLE", "LILLE");
    set("SAISON", "2026");
    set("CEINTURES", "Vertes bleues");
    set("COTENFANT", "25");
    set("TOTAL", "55");
    set("RESULTATS",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Coupe du Nord} : 2e\\par "
        "{\\i Open de Lille} : 1er\\par \\ul Championnat\\ulnone  : 3e\\par}");
    view.FieldByName("IMAGEKAR").SetAsString(Jpeg(2000, 1500));
    view.Post();
    view.Close();
  }
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
};

// The scripted dialogs, but a preview is the real window: shown, its page painted, closed.
class ShowingDialogs : public app::ScriptedDialogs {
 public:
  void Preview(QWidget* parent, reports::Document& document, QPrinter& printer) override {
    app::PreviewWindow window(document, printer, *this, parent);
    QWidget* page = support::Find<QWidget>(&window, "PageView");
    window.show();
    QElapsedTimer timer;
    timer.start();
    // The page view paints into the backing store: its first full paint is on the screen.
    while (!window.isVisible() || page->visibleRegion().isEmpty() || !window.PageImage().width()) {
      if (timer.elapsed() > 5000) return;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    page->repaint();
    shown = Clock::now();
    window.close();
  }
  Clock::time_point shown;
};

void CardPreviewShown(benchmark::State& state) {
  DataFolder data;
  ShowingDialogs dialogs;
  app::ErrorHandler errors{dialogs};
  app::StartUpOptions options;
  options.dataFolder = data.folder;
  options.openTables = app::OpenMemberTables;
  options.splashWait = [](std::chrono::milliseconds) {};
  std::unique_ptr<app::Windows> windows = app::StartUp(dialogs, errors, options);
  if (!windows) {
    state.SkipWithError("start-up failed");
    return;
  }
  app::MainWindow& form = *windows->mainWindow;
  form.show();
  QApplication::processEvents();
  QAction* command = support::Find<QAction>(&form, "Aperuavantimpression1");
  for (auto _ : state) {
    dialogs.shown = {};
    const auto start = Clock::now();
    command->trigger();
    if (dialogs.shown == Clock::time_point{} || !dialogs.boxes().empty()) {
      state.SkipWithError("the preview did not show the card");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(dialogs.shown - start).count());
  }
}
BENCHMARK(CardPreviewShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  app::Application application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

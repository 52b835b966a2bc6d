// Opening a report's preview from the main window, offscreen (unless QT_QPA_PLATFORM says
// otherwise):
//   CardPreviewShown  from " Imprimer la fiche   " to the preview window shown with the card
//                     painted; the member has a 2000 x 1500 photo and rich-text results
//                     (target: under 300 ms)
// Run: build/test/bench/app/preview_bench   (the tables are generated in a temporary folder)
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <filesystem>

#include "app/application.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "association/association_schema.h"
#include "support/generated_members.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "support/find.h"
#include "support/gui_bench_main.h"
#include "support/jpeg_maker.h"
#include "ui/error_handler.h"
#include "ui/preview_window.h"
#include "ui/scripted_dialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

// The member table and the association table in a scratch folder, with one member filled
// as the secretary fills one, a large photo and rich-text results.
struct DataFolder {
  DataFolder() {
    bench_support::CreateMemberTable(folder.path() / members::kMemberTableFile, dbf::pmExclusiveOpen)->Close();
    association::CreateAssociationFile(folder.path() / association::kAssociationTableFile);
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, folder.path());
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
    view.FieldByName("IMAGEKAR").SetAsString(testing_support::MakeJpeg(2000, 1500, [](int x, int y) {
      return testing_support::Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y)};
    }));
    view.Post();
    view.Close();
  }
  bench_support::ScratchFolder folder{"tatamix_preview_bench_"};
};

// The scripted dialogs, but a preview is the real window: shown, its page painted, closed.
class ShowingDialogs : public ui::ScriptedDialogs {
 public:
  void Preview(QWidget* parent, pages::Document& document, QPrinter& printer) override {
    ui::PreviewWindow window(document, printer, *this, parent);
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
  ui::ErrorHandler errors{dialogs};
  app::StartUpOptions options;
  options.dataFolder = data.folder.path();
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

int main(int argc, char** argv) { return bench_support::RunWindowBenchmarks(argc, argv); }

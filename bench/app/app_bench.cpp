// The member window with 10,000 members, offscreen (unless QT_QPA_PLATFORM says otherwise):
//   MainWindowShown  from the end of the splash wait to the main window painted and active
//                    (the windows' creation before the wait is reported as creation_ms)
//   GridClick/ROW    from a click on a grid row near ROW to the boxes painted with that member
// Run: build/bench/app/app_bench   (the tables are generated in a temporary folder)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "app/application.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "association/association_schema.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "support/find.h"
#include "support/gui_bench_main.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace {

using support::Find;

// Sets both the size of the generated table and the rows GridClick starts from: 0, 5000 and 9992.
constexpr int kMembers = 10000;
using Clock = std::chrono::steady_clock;

// Encodes a plain 120 x 160 picture into memory through a QBuffer, so no file is written. The
// variant only shifts the red, and the remainder keeps it between 60 and 209: variant 1 gives 61.
std::string Jpeg(int variant) {
  QImage image(120, 160, QImage::Format_RGB888);
  image.fill(QColor(60 + variant % 150, 90, 140));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 85);
  return bytes.toStdString();
}

// A member table and an association table in a temporary folder, members filled the way the
// secretary fills them (a photo for one in five).
struct DataFolder {
  // Builds the folder in steps that depend on each other: the empty table, its index, the
  // association table, then the members through a dataset. The first two steps have scopes of
  // their own, so the exclusive handle of one is gone before the next opens the same table.
  DataFolder() {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("tatamix_app_bench_" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    {
      dbf::DbfFile create(folder / members::kMemberTableFile);
      create.SetMode(dbf::pmExclusiveCreate);
      create.SetDbfVersion(dbf::VersionFromTableLevel(members::kMemberTableLevel));
      create.Open();
      create.CreateStructure(members::MemberFieldDefs(), 512);
    }
    {
      // The production index with the surname tag, so the grid shows surname order.
      dbf::DbfFile file(folder / members::kMemberTableFile);
      file.SetMode(dbf::pmExclusiveOpen);
      dbf::TableIndexes::Attach(file);
      file.Open();
      dbf::IndexOpenRequest request{folder / members::kMemberIndexFile, dbf::pmExclusiveCreate, true,
                                    file.UseCodePage()};
      std::unique_ptr<dbf::IndexFile> index = dbf::TableIndexes::Attach(file).OpenFile(request);
      (*index).AddTag(members::kMemberIndexTag, members::kMemberIndexTag,
                                                   dbf::ixExpression);
      // The tag is added while the table is still empty, before the first member is appended. The
      // move hands the index over, so the local pointer must not be used after this.
      file.AddIndexFile(std::move(index), true);
      file.Close();
    }
    association::CreateAssociationFile(folder / association::kAssociationTableFile);

    // The draws below use literal remainders equal to the lengths of these lists: 16 surnames, 10
    // first names, 6 towns, 6 categories and 7 belts. Shortening a list without its remainder
    // would read past its end.
    const char* surnames[] = {"MARTIN", "BERNARD", "DUBOIS", "THOMAS", "ROBERT", "RICHARD", "PETIT", "DURAND",
                              "LEROY",  "MOREAU",  "SIMON",  "LAURENT", "LEFEBVRE", "MICHEL", "GARCIA", "DAVID"};
    const char* firsts[] = {"Paul", "Lucie", "Hugo", "Emma", "Louis", "Chloé", "Jules", "Léa", "Nathan", "Inès"};
    const char* towns[] = {"LILLE", "ROUBAIX", "TOURCOING", "VILLENEUVE D'ASCQ", "LENS", "DOUAI"};
    const char* categories[] = {"Poussins 1", "Pupilles", "Benjamins", "Minimes", "Cadets", "Séniors"};
    const char* belts[] = {"Blanches", "Jaunes", "Oranges", "Vertes", "Bleues", "Marrons", "Noires"};
    // The fixed seed makes one build generate the same members on each run, so timings stay
    // comparable. Birth days stop at 28 and months at 9, which makes every drawn date valid and
    // lets the month be written with a literal leading zero.
    std::mt19937 random(20070901u);
    // Encoded once and stored in every fifth record, so 2000 of the 10,000 members carry the same
    // photo.
    const std::string photo = Jpeg(1);
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, folder);
    view.Open();
    for (int i = 0; i < kMembers; ++i) {
      view.Append();
      // The literals are UTF-8 while the fields take text in the ANSI code page, so each value is
      // converted on its way in; without this the accents in names such as Chloé would be stored
      // wrongly.
      auto set = [&view](const char* field, const std::string& utf8) {
        view.FieldByName(field).SetText(platform::Utf8ToAnsi(utf8));
      };
      set("NOM", std::string(surnames[random() % 16]) + "-" + std::to_string(i));  // each click shows a new name
      set("PRENOM", firsts[random() % 10]);
      set("NAISSANCE", std::to_string(1 + random() % 28) + "/0" + std::to_string(1 + random() % 9) + "/" +
                           std::to_string(1960 + random() % 55));
      set("NATION", "Française");
      set("ADRESSE", std::to_string(1 + random() % 200) + " rue Nationale");
      set("CODE", "59000");
      set("VILLE", towns[random() % 6]);
      set("PHONE", "03200000" + std::to_string(10 + random() % 90));
      set("SAISON", "2026");
      set("TAILLE", std::to_string(120 + random() % 75));
      set("ACTUEL", std::to_string(30 + random() % 60));
      set("COTENFANT", "25");
      set("LICENCE", "30");
      set("CATEGORIE", categories[random() % 6]);
      set("CEINTURES", belts[random() % 7]);
      set("PHOTOS", "Vrai");
      set("CONTACTS", "Parents : 03 20 00 00 00");
      set("RESULTATS", "Coupe du Nord : 2e\r\nOpen de Lille : 1er");
      // The photo is binary, so it bypasses the helper above: a code page conversion would corrupt
      // the JPEG bytes.
      if (i % 5 == 0) view.FieldByName("IMAGEKAR").SetAsString(photo);
      view.Post();
    }
    view.Close();
  }
  // The error_code overload reports a failed removal instead of throwing, since an exception
  // leaving a destructor would end the program.
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
};

// The first call generates the tables and later calls share them, so both benchmarks run on one
// folder. It is removed at normal exit, after the Program objects local to the benchmarks are
// gone.
DataFolder& Data() {
  static DataFolder data;
  return data;
}



struct Program {
  Program() {
    options.dataFolder = Data().folder;
    options.openTables = app::OpenMemberTables;
    // Replaces the splash wait: it returns at once and records the moment, which splits start-up
    // into the creation before it and the showing after it. The lambda holds this object's
    // address, so a Program must not be copied or moved.
    options.splashWait = [this](std::chrono::milliseconds) { waitEnded = Clock::now(); };
  }
  // Start-up up to the message loop, as the program runs it; false when it failed.
  bool Start() {
    started = Clock::now();
    windows = app::StartUp(dialogs, errors, options);
    return windows != nullptr;
  }
  // The main window shown as the message loop shows it: painted and active.
  bool Show() {
    // Needs a successful Start, since windows is dereferenced unchecked. The spy goes on the
    // grid's viewport before the window is shown, so that the first paint is counted.
    app::MainWindow& form = *windows->mainWindow;
    bench_support::PaintSpy spy(Find<ui::DbGrid>(form, "DBGrid1")->viewport());
    form.show();
    form.activateWindow();
    return bench_support::ProcessUntil([&] { return spy.paints > 0 && form.isActiveWindow(); });
  }

  // Members are destroyed in reverse order, so the windows go first, while the dialogs, error
  // handler and options they were started with still exist.
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  app::StartUpOptions options;
  std::unique_ptr<app::Windows> windows;
  Clock::time_point started, waitEnded;
};

void MainWindowShown(benchmark::State& state) {
  Data();
  double creation = 0;
  for (auto _ : state) {
    // A new Program for each iteration makes each one a complete start-up. Its construction and
    // destruction fall outside the manual time.
    Program program;
    if (!program.Start() || !program.Show()) {
      state.SkipWithError("start-up failed");
      return;
    }
    const auto shown = Clock::now();
    // If start-up began at 0 ms, the wait ended at 300 and the window was ready at 420, the
    // iteration counts 120 ms and creation gains 300.
    state.SetIterationTime(std::chrono::duration<double>(shown - program.waitEnded).count());
    creation += std::chrono::duration<double, std::milli>(program.waitEnded - program.started).count();
  }
  // The counter is given the sum and divides it by the iterations: 3000 ms over 10 start-ups
  // prints 300.
  state.counters["creation_ms"] = benchmark::Counter(creation, benchmark::Counter::kAvgIterations);
}
BENCHMARK(MainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void GridClick(benchmark::State& state) {
  Data();
  Program program;
  if (!program.Start() || !program.Show()) {
    state.SkipWithError("start-up failed");
    return;
  }
  app::MainWindow& form = *program.windows->mainWindow;
  ui::DbGrid& grid = *Find<ui::DbGrid>(form, "DBGrid1");
  const int top = static_cast<int>(state.range(0));
  // Puts the starting row at the top of the view so that the rows clicked below it, one and four
  // further down, are on screen and have a usable cell rectangle.
  grid.scrollTo(grid.Model().index(top, 1), QAbstractItemView::PositionAtTop);
  // Lets the events left by the scroll run before the spy is installed, so their paints are not
  // taken for a click's answer.
  bench_support::ProcessUntil([] { return true; });
  QApplication::processEvents();
  bench_support::PaintSpy spy(&*Find<ui::DbEdit>(form, "EditNOM"));

  int turn = 0;
  for (auto _ : state) {
    // Alternates between two rows so that each click moves to another member: from 0 it clicks 1,
    // 4, 1, 4. The minimum keeps the row inside a shorter table; from 9992 the rows are 9993 and
    // 9996, within 10,000.
    const int row = std::min(top + (turn++ % 2 ? 4 : 1), grid.Model().rowCount() - 1);
    const QRect cell = grid.visualRect(grid.Model().index(row, 1));
    const QString name = grid.Model().data(grid.Model().index(row, 1)).toString();
    // The expected name and the paint count are read before the clock starts, so only the click
    // and its effects are timed.
    const int paints = spy.paints;
    const auto start = Clock::now();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    const bool shown = bench_support::ProcessUntil([&] { return spy.paints > paints; });
    const auto end = Clock::now();
    // A repaint alone could still show the previous member, so the text must also equal the
    // clicked row's name. The check comes after the end time and costs the measurement nothing.
    if (!shown || Find<ui::DbEdit>(form, "EditNOM")->text() != name) {
      state.SkipWithError("the boxes did not show the member clicked");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(GridClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Arg(kMembers / 2)->Arg(kMembers - 8);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunWindowBenchmarks(argc, argv); }

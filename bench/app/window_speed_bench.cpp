// The member window against the command line on one generated table per size, offscreen, in
// one run: for each size the same filter through `tatamix-admin dump --filter`, through the
// window's menu, and a C program that reads the records one pread each in file order (the
// floor); the window's other jobs beside them; each window run's peak resident memory.
//   start       StartUp to the main window painted and active (splash wait excluded)
//   category    the menu entry " Pupilles" to the grid painted with the selection
//   remove      " Supprimer le filtre       " to the grid painted with every member
//   initialise  the toolbar's "Initialiser" (after the category filter) to the grid painted
//   search_key  a key typed in the search window to the grid on the member found
//   ctrl_end    Ctrl+End in the grid to the last row current (offscreen paints nothing for it)
// Run: build/test/bench/app/window_speed_bench [--members 10000,100000,1000000] [--runs R]
//      [--admin PATH] [--settle S]   (tables generated in a temporary folder, one after the other)
// --settle waits S seconds after the start before the jobs: the table then stands untouched as
// it does at the club, and the grid may trust what it learnt of the files (the start's own
// writes leave them too fresh for that during the first seconds).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "association/association_schema.h"
#include "members/member_schema.h"
#include "support/find.h"
#include "support/generated_members.h"
#include "support/gui_events.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using support::Find;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Timing {
  double ms = 0;
  long maxRssKb = 0;
  int status = -1;
  std::string out;
};

// Runs `argv`, its output kept when `keep` (else thrown away).
Timing Run(const std::vector<std::string>& argv, bool keep = false) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  char name[] = "/tmp/tatamix_window_bench_outXXXXXX";
  int fd = keep ? mkstemp(name) : -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keep)
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Timing t;
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    t.ms = Ms(Clock::now() - start);
    t.maxRssKb = usage.ru_maxrss;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (keep) {
    FILE* f = std::fopen(name, "r");
    for (int c; f && (c = std::fgetc(f)) != EOF;) t.out += static_cast<char>(c);
    if (f) std::fclose(f);
    close(fd);
    unlink(name);
  }
  return t;
}



// The window's jobs on the table in `folder`, `runs` times each; prints "job ms rows" lines.
int WindowJobs(const std::filesystem::path& folder, int runs, int settle) {
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  app::StartUpOptions options;
  options.dataFolder = folder;
  options.openTables = app::OpenMemberTables;
  Clock::time_point waitStart{}, waitEnd{};
  options.splashWait = [&](std::chrono::milliseconds) { waitStart = waitEnd = Clock::now(); };
  const auto launched = Clock::now();
  std::unique_ptr<app::Windows> windows = app::StartUp(dialogs, errors, options);
  if (!windows) return 1;
  app::MainWindow& form = *windows->mainWindow;
  ui::DbGrid& grid = *Find<ui::DbGrid>(form, "DBGrid1");
  bench_support::PaintSpy spy(grid.viewport());
  form.show();
  form.activateWindow();
  if (!bench_support::ProcessUntil([&] { return spy.paints > 0 && form.isActiveWindow(); }, 20000)) return 1;
  std::printf("start %.1f %d\n", Ms(Clock::now() - launched - (waitEnd - waitStart)), grid.Model().rowCount());

  // `act` then the grid painted: one line with the median of `runs`.
  auto time = [&](const char* job, const std::function<void()>& before, const std::function<void()>& act,
                  const std::function<bool()>& done, bool painted = true) {
    std::vector<double> times;
    int rows = 0;
    for (int r = 0; r < runs; ++r) {
      before();
      bench_support::ProcessUntil([] { return true; });
      QApplication::processEvents();
      const int paints = spy.paints;
      const auto start = Clock::now();
      act();
      if (!bench_support::ProcessUntil([&] { return (!painted || spy.paints > paints) && done(); }, 20000)) {
        std::fprintf(stderr, "%s: the grid did not show the result (row %d of %d)\n", job,
                     grid.Model().Link().CurrentRow(), grid.Model().rowCount());
        std::printf("%s -1 -1\n", job);
        return;
      }
      times.push_back(Ms(Clock::now() - start));
      rows = grid.Model().rowCount();
    }
    std::sort(times.begin(), times.end());
    std::printf("%s %.1f %d\n", job, times[times.size() / 2], rows);
    std::fflush(stdout);
  };
  auto trigger = [&](const char* name) { return [&form, name] { Find<QAction>(form, name)->trigger(); }; };
  auto click = [&](const char* name) {
    return [&form, name] { QTest::mouseClick(Find<QWidget>(form, name), Qt::LeftButton); };
  };
  auto nothing = [] {};
  auto always = [] { return true; };
  if (settle > 0) {
    QTest::qWait(settle * 1000);
    trigger("Supprimerlefiltre1")();  // lists the members once over the settled files
    QApplication::processEvents();
  }
  time("category", trigger("Supprimerlefiltre1"), trigger("Pupilles"), always);
  time("remove", trigger("Pupilles"), trigger("Supprimerlefiltre1"), always);
  time("initialise", trigger("Pupilles"), click("ToolInitialiser"), always);
  time(
      "ctrl_end", [&] { grid.setFocus(); grid.scrollToTop(); },
      [&] { QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier); },
      [&] { return grid.Model().Link().CurrentRow() == grid.Model().rowCount() - 1; }, false);
  (void)nothing;

  // The search window: each key typed, from the key to the grid's row moved, the keys of
  // `runs` searches for DAUVE.
  std::vector<double> keys;
  std::function<void()> poll = [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
      QTimer::singleShot(10, poll);
      return;
    }
    auto* edit = modal->findChild<QLineEdit*>("Edit1");
    edit->setFocus();
    for (int r = 0; r < runs; ++r) {
      edit->setText(QString());
      for (char c : std::string("DAUVE")) {
        const auto start = Clock::now();
        QTest::keyClick(edit, c);
        QApplication::processEvents();
        keys.push_back(Ms(Clock::now() - start));
      }
    }
    modal->close();
  };
  QTimer::singleShot(0, poll);
  Find<QAction>(form, "Rechercherunefiche1")->trigger();
  std::sort(keys.begin(), keys.end());
  std::printf("search_key %.1f %d\n", keys.empty() ? -1.0 : keys[keys.size() / 2], grid.Model().Link().CurrentRow());
  return 0;
}

// One size: the table, then dump --filter, the floor and the window in turn, `runs` rounds.
bool Size(int members, int runs, int settle, const std::string& self, const std::string& admin,
          const std::string& floor) {
  bench_support::ScratchFolder scratch("tatamix_window_bench_");
  const std::filesystem::path folder = scratch.path();
  std::printf("generating %d members ...\n", members);
  std::fflush(stdout);
  pid_t maker = fork();
  if (maker == 0) {
    bench_support::WriteFilledMembers(folder, members);
    association::CreateAssociationFile(folder / association::kAssociationTableFile);
    _exit(0);
  }
  int made = -1;
  waitpid(maker, &made, 0);
  if (maker < 0 || !WIFEXITED(made) || WEXITSTATUS(made) != 0) return false;
  const std::string table = (folder / members::kMemberTableFile).string();
  std::vector<double> dump, least;
  long dumpRss = 0;
  std::map<std::string, std::vector<double>> window;
  std::map<std::string, int> rows;
  long windowRss = 0;
  int dumpRows = 0;
  for (int pass = 0; pass <= runs; ++pass) {  // pass 0 warms the page cache and is not counted
    Timing d = Run({admin, "dump", "--data", folder.string(), "--filter", "CATEGORIE ='Pupilles'"}, true);
    Timing f = Run({floor, table, "filter", "Pupilles"});
    Timing w = Run({self, "--window", folder.string(), "--runs", "3", "--settle", std::to_string(settle)}, true);
    if (pass == 0) std::fputs(w.out.c_str(), stdout);
    if (d.status != 0 || f.status != 0 || w.status != 0) {
      std::fprintf(stderr, "a run failed (dump %d, floor %d, window %d)\n", d.status, f.status, w.status);
      return false;
    }
    if (pass == 0) continue;
    dump.push_back(d.ms);
    least.push_back(f.ms);
    dumpRss = std::max(dumpRss, d.maxRssKb);
    windowRss = std::max(windowRss, w.maxRssKb);
    dumpRows = static_cast<int>(std::count(d.out.begin(), d.out.end(), '\n'));
    // The window prints its times after Qt took the user's locale: a comma may be the point.
    std::string out = w.out;
    std::replace(out.begin(), out.end(), ',', '.');
    std::istringstream lines(out);
    std::string job;
    double ms;
    int n;
    while (lines >> job >> ms >> n) {
      window[job].push_back(ms);
      rows[job] = n;
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double dumpMs = median(dump), floorMs = median(least);
  std::printf("\n%d members, medians of %d runs; dump --filter %.0f ms (%d rows, %ld MB), floor %.0f ms\n", members,
              runs, dumpMs, dumpRows, dumpRss / 1024, floorMs);
  std::printf("%-11s %10s %8s %12s %11s\n", "job", "window", "rows", "/dump", "/floor");
  for (const char* job : {"start", "category", "remove", "initialise", "ctrl_end", "search_key"}) {
    const double ms = median(window[job]);
    std::printf("%-11s %7.1f ms %8d %11.2fx %10.2fx\n", job, ms, rows[job], dumpMs > 0 ? ms / dumpMs : 0,
                floorMs > 0 ? ms / floorMs : 0);
  }
  std::printf("window peak resident memory %ld MB\n", windowRss / 1024);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {10000, 100000, 1000000};
  int runs = 3;
  int settle = 0;
  std::string admin = TATAMIX_ADMIN, window;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--members") == 0) {
      sizes.clear();
      std::istringstream list(argv[i + 1]);
      for (std::string n; std::getline(list, n, ',');) sizes.push_back(std::atoi(n.c_str()));
    }
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--admin") == 0) admin = argv[i + 1];
    if (std::strcmp(argv[i], "--settle") == 0) settle = std::max(0, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--window") == 0) window = argv[i + 1];
  }
  if (!window.empty()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    app::Application application(qtArgc, argv);
    return WindowJobs(window, runs, settle);
  }
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  self[length] = '\0';
  for (int members : sizes)
    if (!Size(members, runs, settle, self, admin, DUMP_FLOOR)) return 1;
  return 0;
}

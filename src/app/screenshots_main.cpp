// tatamix-screenshots OUTDIR: starts the program's windows as the program does (without the
// splash wait), shows each one and saves its picture as a PNG in OUTDIR. Run it under a real
// X server (scripts/screenshots uses Xvfb) so fonts and styles are those of the desktop.
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/application.h"
#include "app/core/dialogs.h"
#include "app/core/error_handler.h"
#include "app/form1.h"
#include "app/page_controles.h"
#include "app/splash_form.h"
#include "app/start_up.h"

namespace {

bool Save(QWidget& window, const QDir& folder, const char* name) {
  window.show();
  window.raise();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  const QString file = folder.filePath(QString::fromLatin1(name));
  if (!window.grab().save(file, "PNG")) {
    std::fprintf(stderr, "tatamix-screenshots: cannot write %s\n", file.toLocal8Bit().constData());
    return false;
  }
  std::printf("%s\n", file.toLocal8Bit().constData());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  app::Application application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tatamix-screenshots OUTDIR\n");
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "tatamix-screenshots: cannot create %s\n", argv[1]);
    return 2;
  }
  app::QtDialogs dialogs;
  app::ErrorHandler errors(dialogs);
  application.SetErrorHandler(&errors);

  bool ok = true;
  {
    app::SplashForm splash([](std::chrono::milliseconds) {});
    ok &= Save(splash, folder, "splash.png");
  }
  app::StartUpOptions options;
  std::error_code ec;
  options.dataFolder = std::filesystem::current_path(ec);
  options.openTables = app::OpenMemberTables;
  options.splashWait = [](std::chrono::milliseconds) {};
  std::unique_ptr<app::Windows> windows = app::StartUp(dialogs, errors, options);
  if (!windows) return 1;

  app::Form1& main = *windows->form1;
  const char* pages[] = {"main-fiches.png", "main-dossiers.png", "main-resultats.png"};
  for (int i = 0; i < 3; ++i) {
    main.PageControl1->setCurrentIndex(i);
    ok &= Save(main, folder, pages[i]);
  }
  main.hide();
  ok &= Save(*windows->form4, folder, "about.png");
  windows->form4->hide();
  ok &= Save(*windows->form5, folder, "association.png");
  windows->form5->hide();
  ok &= Save(*windows->internetForm, folder, "internet.png");
  windows->internetForm->hide();
  const std::pair<QWidget*, const char*> memberWindows[] = {
      {windows->form3.get(), "search.png"},          {windows->nationForm.get(), "filter-nation.png"},
      {windows->anneeForm.get(), "filter-year.png"}, {windows->nomForm.get(), "filter-surname.png"},
      {windows->sexeForm.get(), "filter-sex.png"},   {windows->villeForm.get(), "filter-city.png"}};
  for (const auto& [window, name] : memberWindows) {
    ok &= Save(*window, folder, name);
    window->hide();
  }
  ok &= Save(*windows->indexForm, folder, "index.png");
  windows->indexForm->hide();
  application.SetErrorHandler(nullptr);
  return ok ? 0 : 1;
}

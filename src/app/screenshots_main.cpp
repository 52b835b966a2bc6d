// tatamix-screenshots OUTDIR: starts the program's windows as the program does (without the
// splash wait), shows each one and saves its picture as a PNG in OUTDIR. Run it under a real
// X server (scripts/screenshots uses Xvfb) so fonts and styles are those of the desktop.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/application.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "ui/picture_dialog.h"
#include "app/main_window.h"
#include "app/page_controles.h"
#include "app/splash_window.h"
#include "app/start_up.h"
#include "ui/ansi_text.h"
#include "dbf/dataset/dbf_dataset.h"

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

// The first members' photos as JPEG files in `folder`, for the import dialog to show; the
// name of the first one written, empty when no member has a photo.
QString WritePhotos(dbf::DbfDataset& members, const QDir& folder) {
  QString first;
  int written = 0;
  for (members.First(); !members.Eof() && written < 4; members.Next()) {
    const std::string bytes = members.FieldByName("IMAGEKAR").AsString();
    if (bytes.size() < 3 || bytes.compare(0, 2, "\xFF\xD8") != 0) continue;
    const QString name = widgets::FromAnsi(members.FieldByName("NOM").Text() + " " +
                                           members.FieldByName("PRENOM").Text() + ".jpg");
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) continue;
    if (first.isEmpty()) first = name;
    ++written;
  }
  members.First();
  return first;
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
    app::SplashWindow splash([](std::chrono::milliseconds) {});
    ok &= Save(splash, folder, "splash.png");
  }
  app::StartUpOptions options;
  std::error_code ec;
  options.dataFolder = std::filesystem::current_path(ec);
  options.openTables = app::OpenMemberTables;
  options.splashWait = [](std::chrono::milliseconds) {};
  std::unique_ptr<app::Windows> windows = app::StartUp(dialogs, errors, options);
  if (!windows) return 1;

  app::MainWindow& main = *windows->mainWindow;
  const char* pages[] = {"main-fiches.png", "main-dossiers.png", "main-resultats.png"};
  for (int i = 0; i < 3; ++i) {
    main.findChild<app::PageControles*>(QStringLiteral("PageControl1"))->setCurrentIndex(i);
    ok &= Save(main, folder, pages[i]);
  }
  ok &= Save(*main.findChild<QWidget*>(QStringLiteral("GradientPanel1")), folder, "toolbar.png");
  main.hide();
  {
    QTemporaryDir photos;
    const QString first = WritePhotos(main.Dbf1(), QDir(photos.path()));
    app::PictureFileDialog import(nullptr, QString::fromUtf8(" Importer une image"), photos.path(),
                                  QString::fromUtf8(" JPEG Formats (*.JPG *.jpg *.jpeg)"));
    import.show();
    // The folder's listing arrives on its own time; then the first photo is named.
    for (int i = 0; i < 50; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (auto* name = import.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(first);
    ok &= Save(import, folder, "import-dialog.png");
  }
  ok &= Save(*windows->aboutBox, folder, "about.png");
  windows->aboutBox->hide();
  ok &= Save(*windows->associationWindow, folder, "association.png");
  windows->associationWindow->hide();
  ok &= Save(*windows->linksWindow, folder, "internet.png");
  windows->linksWindow->hide();
  const std::pair<QWidget*, const char*> memberWindows[] = {
      {windows->searchWindow.get(), "search.png"},          {windows->nationalityFilter.get(), "filter-nation.png"},
      {windows->seasonFilter.get(), "filter-year.png"}, {windows->surnameFilter.get(), "filter-surname.png"},
      {windows->sexFilter.get(), "filter-sex.png"},   {windows->cityFilter.get(), "filter-city.png"}};
  for (const auto& [window, name] : memberWindows) {
    ok &= Save(*window, folder, name);
    window->hide();
  }
  ok &= Save(*windows->quickReference, folder, "index.png");
  windows->quickReference->hide();
  application.SetErrorHandler(nullptr);
  return ok ? 0 : 1;
}

// tatamix-screenshots OUTDIR: starts the program's windows as the program does (without the
// splash wait), shows each one and saves its picture as a PNG in OUTDIR. Run it under a real
// X server (scripts/screenshots uses Xvfb) so fonts and styles are those of the desktop.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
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
#include "pages/document.h"
#include "pages/render/page_painter.h"
#include "ui/preview_window.h"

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
    const QString name = ui::FromAnsi(members.FieldByName("NOM").Text() + " " +
                                           members.FieldByName("PRENOM").Text() + ".jpg");
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) continue;
    if (first.isEmpty()) first = name;
    ++written;
  }
  members.First();
  return first;
}

// The program's dialogs, but a preview saves its first page as a PNG (and, once asked, the
// preview window itself) instead of waiting for the user.
class ReportDialogs : public ui::QtDialogs {
 public:
  explicit ReportDialogs(const QDir& folder) : folder_(folder) {}
  void Capture(const char* page, const char* window = nullptr) {
    page_ = page;
    window_ = window;
  }
  void Preview(QWidget* parent, pages::Document& document, QPrinter& printer) override {
    if (page_ == nullptr) return;
    const QString file = folder_.filePath(QString::fromLatin1(page_));
    if (pages::RenderPage(document.PageAt(0), 96).save(file, "PNG")) {
      std::printf("%s\n", file.toLocal8Bit().constData());
    } else {
      std::fprintf(stderr, "tatamix-screenshots: cannot write %s\n", file.toLocal8Bit().constData());
      ok = false;
    }
    if (window_ != nullptr) {
      ui::PreviewWindow preview(document, printer, *this, parent);
      ok &= Save(preview, folder_, window_);
    }
    page_ = window_ = nullptr;
  }
  bool ok = true;

 private:
  QDir folder_;
  const char* page_ = nullptr;
  const char* window_ = nullptr;
};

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
  ReportDialogs dialogs(folder);
  ui::ErrorHandler errors(dialogs);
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
    ui::PictureFileDialog import(nullptr, QString::fromUtf8(" Importer une image"), photos.path(),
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

  // The reports, each laid out by its own command over the demo members.
  auto report = [&dialogs, &ok](const char* page, const char* window, const std::function<void()>& command) {
    dialogs.Capture(page, window);
    try {
      command();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tatamix-screenshots: %s: %s\n", page, e.what());
      ok = false;
    }
  };
  report("report-card.png", "preview.png", [&main] { main.PrintMemberCard(); });
  report("report-list.png", nullptr, [&main] { main.PrintMemberList(); });
  report("report-ages.png", nullptr, [&main] { main.OpenAgeSheet(); });
  report("report-belts.png", nullptr, [&main] { main.OpenBeltSheet(); });
  report("report-association.png", nullptr, [&windows] {
    windows->associationWindow->findChild<QPushButton*>(QStringLiteral("Button5"))->click();
  });
  ok &= dialogs.ok;
  application.SetErrorHandler(nullptr);
  return ok ? 0 : 1;
}

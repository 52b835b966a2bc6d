// The member card of a member with every field filled, a 640 × 480 photo and a long results
// memo: laid out and written to a PDF (the target is under 100 ms), and laid out and drawn as
// a page image at screen resolution, as a preview shows it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>

#include "data/blob_stream.h"
#include "members/data_folder.h"
#include "members/member_views.h"
#include "pictures/picture_codecs.h"
#include "reports/member_card.h"
#include "pages/render/page_painter.h"

namespace {

// The static lambda runs on the first call only; later calls return the same path, so both
// benchmarks and the removal in main work on one folder holding one member.
std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("tatamix_card_bench_" + std::to_string(::getpid()));
    // Process ids come round again, so a folder left by an ended run can bear this name.
    std::filesystem::remove_all(path);
    members::CreateDataFolder(path);
    members::MemberViews views(path);
    views.Open();
    dbf::DbfDataset& dbf1 = views.Dbf1();
    dbf1.Append();
    // The accented letters are single bytes (E7 is ç, E9 is é). The literal is split after \xE7
    // because the a that follows is a hex digit and would be read as part of the escape.
    const std::pair<const char*, const char*> texts[] = {
        {"NOM", "DUPONT"}, {"PRENOM", "Jean"}, {"NATION", "Fran\xE7" "aise"}, {"PROFESSION", "Professeur"},
        {"ADRESSE", "12 rue des Lilas"}, {"CODE", "64000"}, {"VILLE", "PAU"}, {"PHONE", "0559000000"},
        {"MAIL", "jean.dupont@exemple.fr"}, {"SAISON", "2026"}, {"CATEGORIE", "S\xE9niors"},
        {"CEINTURES", "Noires"}, {"SEXE", "Masculin"}, {"PHOTOS", "Oui"}};
    for (const auto& [field, text] : texts) dbf1.FieldByName(field).SetAsString(text);
    for (const char* field : {"COTADULTE", "LICENCE", "FORFAIT", "TOTAL", "ACTUEL", "POIDS"})
      dbf1.FieldByName(field).SetAsFloat(42.5);
    pictures::RgbImage photo{640, 480, std::vector<uint8_t>(640 * 480 * 3)};
    // A repeating ramp from 0 to 250 rather than a flat colour: byte 35 is 245, byte 36 is 252 %
    // 251 = 1.
    for (size_t i = 0; i < photo.pixels.size(); ++i) photo.pixels[i] = static_cast<uint8_t>(i * 7 % 251);
    auto stream = dbf1.CreateBlobStream(dbf1.FieldByName("IMAGEKAR"), data::BlobMode::Write);
    stream->Write(pictures::EncodeJpeg(photo, 85));
    // Destroys the stream while the record is still being edited, ahead of Post.
    stream.reset();
    std::string results = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
    // Sixty paragraphs whose years cycle from 2010 to 2025: i = 15 gives 2025, i = 16 gives 2010
    // again. The brace that closes the RTF group is added when the field is set.
    for (int i = 0; i < 60; ++i) results += "\\b 20" + std::to_string(10 + i % 16) + "\\b0  : tournoi r\\'e9gional, 2e place\\par ";
    dbf1.FieldByName("RESULTATS").SetAsString(results + "}");
    dbf1.Post();
    return path;
  }();
  return folder;
}

struct Card {
  members::MemberViews views{Folder()};
  reports::MemberCard card;
  reports::ReportPictures pictures = reports::LoadReportPictures(Folder());
  Card() {
    views.Open();
    views.Dbf1().First();
  }
};

void CardToPdf(benchmark::State& state) {
  Card c;
  const QString pdf = QString::fromStdString((Folder() / "card.pdf").string());
  for (auto _ : state) {
    c.card.Prepare("2026", "NOIRES");
    auto document = c.card.Lay(c.views.Dbf1(), c.pictures);
    benchmark::DoNotOptimize(pages::WritePdf(*document, pdf));
  }
}
BENCHMARK(CardToPdf)->Unit(benchmark::kMillisecond);

// Layout is repeated in each iteration, so the time covers laying out and drawing; Prepare is not
// called here, unlike in CardToPdf.
void CardPageImage(benchmark::State& state) {
  Card c;
  for (auto _ : state) {
    auto document = c.card.Lay(c.views.Dbf1(), c.pictures);
    benchmark::DoNotOptimize(pages::RenderPage(document->PageAt(0), 96));
  }
}
BENCHMARK(CardPageImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the variable while the application object is constructed, so it is set before that; a
  // value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder());
  return 0;
}

// The annual report printed by tatamix-admin over the club whose figures are known by
// construction, read back with poppler: every heading and its figures on its page, the club's
// letterhead on the first, the charts drawn as vector paths (no picture but the logo), and
// what the command refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "club/stats_fixture.h"
#include "club_reports/annual_report.h"
#include "reports/pdf_boxes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class AnnualReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    club_test::MakeStatsClub(dir_->path() / "data");
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    if (!pdf_boxes::PopplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
  }
  static std::string Data() { return (dir_->path() / "data").string(); }
  static testing_support::Run Admin(const std::vector<std::string>& args) {
    return testing_support::RunProgram(TATAMIX_ADMIN, args, dir_->path() / "stderr.txt");
  }
  static testing_support::TempDir* dir_;
};
testing_support::TempDir* AnnualReport::dir_ = nullptr;

// Whether `cells` stand on one row of `page`, left to right (poppler may split a row into
// several lines when its cells stand apart).
bool HasRow(const pdf_boxes::Page& page, const std::vector<std::string>& cells) {
  for (const pdf_boxes::Rect& first : pdf_boxes::Find(page, cells.front())) {
    double left = first.right;
    bool all = true;
    for (size_t i = 1; i < cells.size() && all; ++i) {
      all = false;
      for (const pdf_boxes::Rect& r : pdf_boxes::Find(page, cells[i]))
        if (std::abs(r.top - first.top) < 1 && r.left >= left - 0.1) {
          left = r.right;
          all = true;
          break;
        }
    }
    if (all) return true;
  }
  return false;
}

// The page (from 0) whose text has `text` on one line, or -1.
int PageWith(const std::vector<pdf_boxes::Page>& pages, const std::string& text) {
  for (size_t p = 0; p < pages.size(); ++p)
    if (!pdf_boxes::Find(pages[p], text).empty()) return static_cast<int>(p);
  return -1;
}

TEST_F(AnnualReport, EveryHeadingAndItsFiguresStandOnTheirPage) {
  ASSERT_EQ(Admin({"assoc", "--data", Data(), "TITRE=Karaté Club du Loing", "VILLE=MONTARGIS"}).status, 0);
  const fs::path pdf = dir_->path() / "annual.pdf";
  const testing_support::Run run = Admin({"print", "--report", "annual", "--data", Data(), "--pdf", pdf.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<pdf_boxes::Page> pages = pdf_boxes::ReadText(pdf);
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(run.out, "{\"file\":\"" + pdf.string() + "\",\"pages\":" + std::to_string(pages.size()) + "}\n");

  // The first page: the club, the season, its members, the movement and the fees.
  for (const char* text : {"Karaté Club du Loing", "Rapport annuel", "SAISON 2026 - 2027", "270 membres dans la saison",
                           "Nouveaux, renouvelés, partis", "Cotisations dues et encaissées", "Fait à MONTARGIS, le"})
    EXPECT_EQ(PageWith(pages, text), 0) << text;
  const std::vector<std::string> movement[] = {{"Nouveaux", "60", "22,2 %"}, {"Renouvelés", "210", "77,8 %"},
                                               {"Partis", "30"}, {"Total dû", "36585,00"},
                                               {"Encaissé", "1000,00"}};
  for (const std::vector<std::string>& row : movement) EXPECT_TRUE(HasRow(pages[0], row)) << row.front();

  // Each figure: its heading, and on the same page the rows the fixture makes.
  struct Case {
    const char* heading;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"Par catégorie d'âge", {{"Catégorie", "Membres", "Part"}, {"Poussins 1", "29", "10,7 %"}}},
      {"Par sexe", {{"Sexe", "Membres", "Part"}, {"non renseigné", "27", "10,0 %"}}},
      {"Par ceinture", {{"Ceinture", "Membres", "Part"}, {"non renseigné", "9", "3,3 %"}}},
      {"Par ville", {{"Ville", "Membres", "Part"}, {"Montargis", "86"}, {"autres"}}},
      {"Par nationalité", {{"Nationalité", "Membres", "Part"}, {"Française"}, {"Portugaise"}}},
      {"Pyramide des âges", {{"Âge", "Masculin", "Féminin", "non renseigné", "Total"}, {"80 et plus", "0", "0", "0", "0"}}},
      {"Grades obtenus dans la saison", {{"Jaunes", "20"}}},
      {"L'évolution",
       {{"Saison", "Membres", "Nouveaux", "Renouvelés", "Partis"}, {"2023 - 2024", "0", "0", "0", "0"},
        {"2024 - 2025", "200", "200", "0", "0"}, {"2025 - 2026", "240", "90", "150", "50"},
        {"2026 - 2027", "270", "60", "210", "30"}}},
  };
  for (const Case& c : cases) {
    const int page = PageWith(pages, c.heading);
    ASSERT_GE(page, 0) << c.heading;
    for (const std::vector<std::string>& row : c.rows)
      EXPECT_TRUE(HasRow(pages[static_cast<size_t>(page)], row)) << c.heading << ": " << row.front();
  }
  // Known by construction: Poussins 1 are the members i with i % 9 == 0, Montargis those with
  // i % 3 == 0 and a town.
  int poussins = 0, montargis = 0;
  for (int i = 1; i <= 300; ++i) {
    if (i > 260 && i <= 290) continue;
    poussins += i % 9 == 0;
    montargis += i % 3 == 0 && i % 25 != 0;
  }
  EXPECT_EQ(poussins, 29);
  EXPECT_EQ(montargis, 86);

  // The charts are paths: the only picture is the letterhead's logo on the first page.
  const std::vector<pdf_boxes::Image> images = pdf_boxes::ReadImages(pdf);
  ASSERT_LE(images.size(), 1u);
  for (const pdf_boxes::Image& image : images) EXPECT_EQ(image.page, 1);
}

TEST_F(AnnualReport, AChosenSeasonAndWhatTheCommandRefuses) {
  const fs::path pdf = dir_->path() / "past.pdf";
  const testing_support::Run past =
      Admin({"print", "--report", "annual", "--season", "2025", "--data", Data(), "--pdf", pdf.string()});
  ASSERT_EQ(past.status, 0) << past.err;
  const std::vector<pdf_boxes::Page> pages = pdf_boxes::ReadText(pdf);
  EXPECT_EQ(PageWith(pages, "SAISON 2025 - 2026"), 0);
  EXPECT_EQ(PageWith(pages, "240 membres dans la saison"), 0);
  const int grades = PageWith(pages, "Grades obtenus dans la saison");
  ASSERT_GE(grades, 1);
  EXPECT_TRUE(HasRow(pages[static_cast<size_t>(grades)], {"1er dan", "5"}));

  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--report", "annual", "--season", "26"}, "--season takes a season's first year"},
      {{"--report", "list", "--season", "2026"}, "--season is for --report annual and reminders"},
      {{"--report", "annual", "--filter", "SEXE='Féminin'"}, "are for --report list"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<std::string> all = {"print", "--data", Data(), "--pdf", (dir_->path() / "no.pdf").string()};
    all.insert(all.end(), args.begin(), args.end());
    const testing_support::Run run = Admin(all);
    EXPECT_EQ(run.status, 2) << args[1];
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_->path() / "no.pdf"));
  }
}

// The pie slices and the trend are paths of the page model, the bars its rectangles: a
// layout that drew them as pictures would print blurred.
TEST_F(AnnualReport, ChartsAreLaidOutAsPathsAndShapes) {
  club::Figures figures = club::ReadFigures(Data(), {});
  const std::vector<pages::Page> laid = club_reports::AnnualReportPages(figures, {}, {}, "20270115");
  size_t paths = 0, pictures = 0;
  for (const pages::Page& page : laid)
    for (const pages::Item& item : page.items) {
      if (const auto* path = std::get_if<pages::PathItem>(&item)) {
        ++paths;
        ASSERT_TRUE(path->shape);
        EXPECT_GE(path->shape->points.size(), 2u);
      }
      if (std::holds_alternative<pages::PictureItem>(item)) ++pictures;
    }
  // Three slices of sex, two nationalities and the not-given one, and the trend's polyline.
  EXPECT_EQ(paths, 3u + 3u + 1u);
  EXPECT_EQ(pictures, 1u);  // the logo

  // A selection's report says which members it counts.
  auto texts = [](const pages::Page& page) {
    std::vector<std::string> out;
    for (const pages::Item& item : page.items)
      if (const auto* text = std::get_if<pages::TextItem>(&item)) out.push_back(text->text);
    return out;
  };
  const std::vector<std::string> whole = texts(laid.front());
  EXPECT_EQ(std::count_if(whole.begin(), whole.end(), [](const std::string& t) { return t.starts_with("Membres retenus"); }),
            0);
  const std::vector<std::string> women =
      texts(club_reports::AnnualReportPages(figures, {}, {}, "20270115", "SEXE='Féminin'").front());
  EXPECT_NE(std::find(women.begin(), women.end(), "Membres retenus : SEXE='Féminin'"), women.end());
}

}  // namespace

// A data folder made and printed through tatamix-admin, as users do, and the pages read back
// with poppler.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reports/pdf_boxes.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace report_test {

using pdf_boxes::Align;
using pdf_boxes::Expected;

// A box of a report's table: band position (left, top, width, height), moved by the margins.
inline Expected InBand(std::string text, double left, double top, double width, double height, double points,
                       Align align) {
  return {std::move(text), left + 10, top + 10, width, height, points, align};
}

class PrintedReport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pdf_boxes::PopplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_EQ(Admin({"init", "--data", Data()}).status, 0);
  }

  testing_support::Run Admin(const std::vector<std::string>& args) {
    return testing_support::RunProgram(TATAMIX_ADMIN, args, dir_ / "stderr.txt");
  }

  std::string Data() const { return (dir_ / "data").string(); }

  // Adds a member (FIELD=VALUE as `tatamix-admin add` takes them).
  void AddMember(std::vector<std::string> assignments) {
    assignments.insert(assignments.begin(), {"add", "--data", Data()});
    const auto run = Admin(assignments);
    ASSERT_EQ(run.status, 0) << run.err;
  }

  // Prints `report` to a PDF (extra arguments after it) and returns the PDF's path.
  std::filesystem::path Print(const std::string& report, std::vector<std::string> extra = {},
                              const std::string& name = "") {
    const std::filesystem::path pdf = dir_ / ((name.empty() ? report : name) + ".pdf");
    std::vector<std::string> args = {"print", "--report", report, "--data", Data(), "--pdf", pdf.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = Admin(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"file\":\"" + pdf.string() + "\",\"pages\":1}\n");
    EXPECT_EQ(run.err, "");
    return pdf;
  }

  pdf_boxes::Page OnlyPage(const std::filesystem::path& pdf) {
    auto pages = pdf_boxes::ReadText(pdf);
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? pdf_boxes::Page{} : pages.front();
  }

  testing_support::TempDir dir_;
};

}  // namespace report_test

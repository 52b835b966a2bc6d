// The member list's fixture: the club of the filter tests in a real member table, more
// members on demand, and readers of a laid-out page (its texts, rules and rows).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "members/filters.h"
#include "members/member_club.h"
#include "reports/member_list.h"

namespace member_list {

using club::Club;
using pages::Align;
using pages::Document;
using pages::Page;
using pages::ShapeItem;
using pages::TextItem;

// The paper's geometry and the bands' heights, in millimetres.
constexpr double kMargin = 10, kPaperHeight = 297;
constexpr double kPageHeader = 36.8, kTitle = 12.7, kColumnHeader = 16.4, kDetail = 6.6, kPageFooter = 26.5;
constexpr double kFooterTop = kPaperHeight - kMargin - kPageFooter;

inline int RowsThatFit(double firstRowTop) {
  return static_cast<int>(std::floor((kFooterTop - firstRowTop) / kDetail + 1e-9));
}
inline const int kRowsOnFirstPage = RowsThatFit(kMargin + kPageHeader + kTitle + kColumnHeader);
inline const int kRowsOnOtherPages = RowsThatFit(kMargin + kPageHeader + kColumnHeader);

struct Column {
  const char* heading;
  double left, width;
  Align align;
};
// In paper coordinates: the band's left edge is the left margin.
inline const Column kColumns[] = {
    {"Nom", 19.0, 35.7, Align::kLeft},         {"Prénom", 56.6, 25.7, Align::kLeft},
    {"Naissance", 84.1, 19.3, Align::kLeft},   {"Année", 105.2, 15.1, Align::kLeft},
    {"Catégorie", 122.2, 21.4, Align::kLeft},  {"Poids kg", 145.5, 17.2, Align::kLeft},
    {"Ceinture", 164.5, 26.2, Align::kRight},
};

inline std::vector<const TextItem*> Texts(const Page& page) {
  std::vector<const TextItem*> out;
  for (const auto& item : page.items)
    if (const auto* text = std::get_if<TextItem>(&item)) out.push_back(text);
  return out;
}

inline std::vector<const ShapeItem*> VerticalRules(const Page& page) {
  std::vector<const ShapeItem*> out;
  for (const auto& item : page.items)
    if (const auto* shape = std::get_if<ShapeItem>(&item); shape && shape->box.width == 0) out.push_back(shape);
  return out;
}

inline const TextItem* Named(const Page& page, const std::string& name) {
  for (const TextItem* text : Texts(page))
    if (text->name == name) return text;
  return nullptr;
}

inline int Count(const Page& page, const std::string& text) {
  int n = 0;
  for (const TextItem* item : Texts(page)) n += item->text == text;
  return n;
}

// The value rows of a page: regular 10 pt texts, by top, one string per column.
inline std::vector<std::vector<std::string>> Rows(const Page& page) {
  std::vector<std::pair<double, std::vector<std::string>>> rows;
  for (const TextItem* text : Texts(page)) {
    if (text->font.bold || text->font.points != 10) continue;
    if (rows.empty() || std::abs(rows.back().first - text->box.top) > 1e-6) rows.push_back({text->box.top, {}});
    rows.back().second.push_back(text->text);
  }
  std::vector<std::vector<std::string>> out;
  for (auto& [top, values] : rows) out.push_back(values);
  return out;
}

// Everything drawn, as text, for comparing two layouts of one page.
inline std::string Describe(const Page& page) {
  std::ostringstream out;
  for (const auto& item : page.items) {
    std::visit([&](const auto& shown) { out << shown.box.left << ',' << shown.box.top << ',' << shown.box.width << ','
                                            << shown.box.height << ' '; },
               item);
    if (const auto* text = std::get_if<TextItem>(&item)) out << text->text;
    out << '\n';
  }
  return out.str();
}

struct MemberList : Club {
  members::MemberFilters filters{*views, captions};
  reports::ReportPictures pictures;

  std::unique_ptr<Document> Lay() { return reports::LayMemberList(Dbf1(), captions, pictures); }

  std::vector<Page> AllPages(Document& document) {
    std::vector<Page> pages;
    for (int i = 0; i < document.PageCount(); ++i) pages.push_back(document.PageAt(i));
    return pages;
  }

  // `count` more members named MEMBRE001... in surname order after the club's.
  void AddNumbered(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "ZMEMBRE%03d", i);
      names.push_back(name);
    }
    std::vector<club::Member> list;
    for (const std::string& name : names)
      list.push_back({name.c_str(), "Claude", "Minimes", "Vertes", "2007", "Masculin", "Belge", "PAU"});
    club::AddMembers(*views, list);
    Dbf1().First();
  }
};

}  // namespace member_list

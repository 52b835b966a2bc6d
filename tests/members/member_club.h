// A small club in a member table with its production index (tag NOM), for the filter
// commands' and the filter windows' tests, and box texts read from the main view as the
// window's boxes show them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_test_support.h"
#include "dbf/index/table_indexes.h"
#include "members/box_texts.h"
#include "members/list_captions.h"
#include "members/member_schema.h"
#include "members/member_session.h"
#include "members/member_views.h"
#include "platform/locale.h"
#include "support/program_member_table.h"
#include "support/temp_dir.h"

namespace club {

// Values in ANSI, as the boxes put them.
struct Member {
  const char* nom;
  const char* prenom;
  const char* categorie;
  const char* ceintures;
  const char* saison;
  const char* sexe;
  const char* nation;
  const char* ville;
};

// In record order; the index lists them by surname.
inline const std::vector<Member>& Members() {
  static const std::vector<Member> members = {
      {"PETIT", "Luc", "", "Jaunes", "2006", "Masculin", "Suisse", "AIRE SUR L'ADOUR"},
      {"DUPONT", "Jean", "Pupilles", "Vertes bleues", "2007", "Masculin",
       "Fran\xE7"
       "aise  ",
       "PARIS"},
      {"MARTIN", "Paul", "pupilles", "Blanches", "2007", "Masculin",
       "Fran\xE7"
       "aise",
       "LYON"},
      {"DURAND", "Marie", "S\xE9niors", "Noires", "2008", "F\xE9minin", "Belge", "AIRE SUR L'ADOUR"},
      {"DUPONT", "Jean", "Poussins 1", "Vertes", "2007", "Masculin", "Belge", "PARIS"},
      {"DUPONT", "Marie", "Pupilles", "Oranges", "2008", "F\xE9minin",
       "Fran\xE7"
       "aise",
       "MARSEILLE"},
      {"LEROY", "Anne", "V\xE9t\xE9rans", "Vertes bleues", "2005", "F\xE9minin", "Portugaise", "PAU"},
  };
  return members;
}

using testing_support::CreateMemberTable;

// Appends `list` through the main view.
inline void AddMembers(members::MemberViews& views, const std::vector<Member>& list) {
  dbf::DbfDataset& view = views.Dbf1();
  for (const Member& m : list) {
    view.Append();
    view.FieldByName("NOM").SetAsString(m.nom);
    view.FieldByName("PRENOM").SetAsString(m.prenom);
    view.FieldByName("CATEGORIE").SetAsString(m.categorie);
    view.FieldByName("CEINTURES").SetAsString(m.ceintures);
    view.FieldByName("SAISON").SetAsString(m.saison);
    view.FieldByName("SEXE").SetAsString(m.sexe);
    view.FieldByName("NATION").SetAsString(m.nation);
    view.FieldByName("VILLE").SetAsString(m.ville);
    view.Post();
  }
}

// What the main window's boxes show for the current member of the main view: the hidden
// category and belt boxes in capitals, the others as stored; nothing without a member.
class ViewBoxTexts : public members::BoxTexts {
 public:
  explicit ViewBoxTexts(data::DataSet& view) : view_(view) {}
  std::string Text(std::string_view field) const override {
    if (view_.IsEmpty()) return {};
    std::string text = view_.FieldByName(field).DisplayText();
    return field == "CATEGORIE" || field == "CEINTURES" ? platform::AnsiUpperCase(text) : text;
  }

 private:
  data::DataSet& view_;
};

// "NOM PRENOM" of every member `view` shows, in its order; the position is kept.
inline std::vector<std::string> Shown(data::DataSet& view) {
  std::vector<std::string> out;
  if (view.IsEmpty()) return out;
  data::Bookmark mark = view.GetBookmark();
  for (view.First(); !view.Eof(); view.Next())
    out.push_back(view.FieldByName("NOM").AsString() + " " + view.FieldByName("PRENOM").AsString());
  view.GotoBookmark(mark);
  return out;
}

// The club in a temporary data folder, both views open on the first member.
struct Club : ::testing::Test {
  Club() {
    views->Open();
    AddMembers(*views, Members());
    views->Dbf1().First();
    views->DbfCopy().Refresh();
  }

  dbf::DbfDataset& Dbf1() { return views->Dbf1(); }
  dbf::DbfDataset& DbfCopy() { return views->DbfCopy(); }
  std::string Current() { return Dbf1().FieldByName("NOM").AsString() + " " + Dbf1().FieldByName("PRENOM").AsString(); }

  using Names = std::vector<std::string>;
  static Names Everybody() {
    return {"DUPONT Jean", "DUPONT Jean", "DUPONT Marie", "DURAND Marie", "LEROY Anne", "MARTIN Paul", "PETIT Luc"};
  }

  static std::unique_ptr<members::MemberSession> NewSession(const std::filesystem::path& folder) {
    CreateMemberTable(folder);
    return std::make_unique<members::MemberSession>(folder);
  }

  testing_support::TempDir dir;
  std::unique_ptr<members::MemberSession> session = NewSession(dir.path());
  members::MemberViews* views = &session->Views();
  members::ListCaptions& captions = session->Captions();
  ViewBoxTexts boxes{views->Dbf1()};
};

}  // namespace club

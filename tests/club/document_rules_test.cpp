// The document rules: who needs which document and until when, the shipped rules against the
// cases a secretary meets, a club's stricter rules, and rule files that are refused.
#include <gtest/gtest.h>

#include <fstream>

#include "club/document_rules.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// "kind:state" for each document due, in the rules' order.
std::string Due(const std::vector<club::PaperDue>& due) {
  std::string out;
  for (const club::PaperDue& d : due) {
    // Indexed by the numeric value of `d.state`, so this order has to match the enumerators'
    // order; a state added or moved there must be added or moved here too.
    static constexpr const char* kStates[] = {"missing", "expired", "expiring"};
    // The space goes in only once something has been written, so nothing due gives "", which the
    // cases with no paper due compare against. Every entry must carry its rule, as the pointer is
    // followed unchecked.
    out += (out.empty() ? "" : " ") + d.rule->kind + ":" + kStates[static_cast<int>(d.state)];
  }
  return out;
}

// Both tests further down that save or re-read a club's rules share this text. The loading test
// appends a second photos line to it and relies on photos having a rule here already.
constexpr const char* kStricterClub =
    "# written 2026-08-20\n"
    "certificat; Certificat médical; tous; ; 6 mois; oui; CERTIFICAT\n"
    "photos; Photos d'identité; tous; ; saison; non; PHOTOS\n";

TEST(DocumentRules, WhoNeedsWhatAndUntilWhen) {
  // The variable may share the namespace's name: a name before `::` is looked up among namespaces
  // and types only, so `club::` keeps working below.
  const club::DocumentRules club = club::ParseDocumentRules(kStricterClub);
  struct Case {
    const char* what;
    // Held by reference, so the parsed club rules are declared before the table and outlive it.
    const club::DocumentRules& rules;
    // In order: birth date, whether the member competes, the disciplines, and the papers as kind,
    // season and date. Two cases add a season and five ticked boxes. Boxes of season 2026 cover
    // the photos for 2026, those of 2025 do not, and neither replaces a dated certificate.
    club::PaperCase who;
    // The year the season starts in. Age is judged at 1 September of that year and not on the day
    // asked: for 2026, a birth on 15/10/2008 still makes a minor on 20/11/2026, while one on
    // 31/08/2008 makes an adult.
    int season;
    // The day asked is independent of the season asked. Papers recorded for 2027 in June 2027
    // leave season 2026 incomplete, and a certificate dated 01/03/2027 is missing, not valid, on
    // 10/01/2027.
    const char* date;
    // How far ahead an expiry is announced. A certificate of 11/01/2026 ends on 11/01/2027, so on
    // 10/01/2027 it is expiring with 1 day asked and absent from the list with 0.
    int days;
    const char* due;
  } cases[] = {
      {"a minor turning 18 during the season keeps the minors' papers", club::DefaultDocumentRules(),
       {"20081015", false, {}, {}}, 2026, "20261120", 30,
       "questionnaire:missing autorisation-parentale:missing photos:missing"},
      {"18 before 1 September: an adult, no certificate", club::DefaultDocumentRules(),
       {"20080831", false, {}, {}}, 2026, "20261120", 30, "photos:missing"},
      {"the minor's season papers handed in", club::DefaultDocumentRules(),
       {"20120301", false, {}, {{"questionnaire", 2026, "20260905"}, {"autorisation-parentale", 2026, "20260905"},
                                 {"photos", 2026, "20260905"}}},
       2026, "20270801", 30, ""},
      {"last season's attestation does not count", club::DefaultDocumentRules(),
       {"20120301", false, {}, {{"questionnaire", 2025, "20250905"}, {"autorisation-parentale", 2026, "20260905"},
                                 {"photos", 2026, "20260905"}}},
       2026, "20261001", 30, "questionnaire:missing"},
      {"recorded early for next season: missing this season", club::DefaultDocumentRules(),
       {"20120301", false, {}, {{"questionnaire", 2027, "20270615"}, {"autorisation-parentale", 2026, "20260905"},
                                 {"photos", 2026, "20260905"}}},
       2026, "20270620", 30, "questionnaire:missing"},
      {"recorded early for next season: counts next season", club::DefaultDocumentRules(),
       {"20120301", false, {}, {{"questionnaire", 2027, "20270615"}, {"autorisation-parentale", 2027, "20270615"},
                                 {"photos", 2027, "20270615"}}},
       2027, "20270901", 30, ""},
      {"an adult competitor in a knock-out discipline needs a certificate", club::DefaultDocumentRules(),
       {"19900101", true, {"contact"}, {{"photos", 2026, "20260905"}}}, 2026, "20261001", 30, "certificat:missing"},
      {"an adult competitor in kata needs none", club::DefaultDocumentRules(),
       {"19900101", true, {"kata"}, {{"photos", 2026, "20260905"}}}, 2026, "20261001", 30, ""},
      {"practising a knock-out discipline without competing needs none", club::DefaultDocumentRules(),
       {"19900101", false, {"contact"}, {{"photos", 2026, "20260905"}}}, 2026, "20261001", 30, ""},
      {"a minor competitor also needs the competition authorisation", club::DefaultDocumentRules(),
       {"20120301", true, {"kata"}, {{"questionnaire", 2026, "20260905"}, {"autorisation-parentale", 2026, "20260905"},
                                      {"photos", 2026, "20260905"}}},
       2026, "20261001", 30, "autorisation-competition:missing"},
      {"a certificate dated exactly 12 months before has expired", club::DefaultDocumentRules(),
       {"19900101", true, {"contact"}, {{"certificat", 2025, "20260110"}, {"photos", 2026, "20260905"}}}, 2026,
       "20270110", 30, "certificat:expired"},
      {"one day younger: valid, expiring within the days asked", club::DefaultDocumentRules(),
       {"19900101", true, {"contact"}, {{"certificat", 2025, "20260111"}, {"photos", 2026, "20260905"}}}, 2026,
       "20270110", 1, "certificat:expiring"},
      {"expiring later than the days asked: not listed", club::DefaultDocumentRules(),
       {"19900101", true, {"contact"}, {{"certificat", 2025, "20260111"}, {"photos", 2026, "20260905"}}}, 2026,
       "20270110", 0, ""},
      {"the latest certificate counts, whatever season it was recorded for", club::DefaultDocumentRules(),
       {"19900101", true, {"contact"},
        {{"certificat", 2025, "20250910"}, {"certificat", 2026, "20261205"}, {"photos", 2026, "20260905"}}},
       2026, "20270110", 30, ""},
      {"a certificate dated after the day asked does not count yet", club::DefaultDocumentRules(),
       {"19900101", true, {"contact"}, {{"certificat", 2026, "20270301"}, {"photos", 2026, "20260905"}}}, 2026,
       "20270110", 30, "certificat:missing"},
      {"a box ticked by hand stands for the season documents of its kind, not for a dated one",
       club::DefaultDocumentRules(), {"19900101", true, {"contact"}, {}, 2026, {true, true, false, false, false}},
       2026, "20261001", 30, "certificat:missing"},
      {"a box of the record's season says nothing of another season", club::DefaultDocumentRules(),
       {"19900101", false, {}, {}, 2025, {true, true, false, false, false}}, 2026, "20261001", 30, "photos:missing"},
      {"a club stricter than the default: every member, six months", club,
       {"19900101", false, {}, {{"certificat", 2026, "20260615"}, {"photos", 2026, "20260905"}}}, 2026, "20270110",
       30, "certificat:expired"},
      {"the club's six months end on the month's last day", club,
       {"19900101", false, {}, {{"certificat", 2026, "20260831"}, {"photos", 2026, "20260905"}}}, 2026, "20270227",
       1, "certificat:expiring"},
  };
  // The two club cases at the end of the table test six months. From 15/06/2026 they end on
  // 15/12/2026, so the paper has expired by 10/01/2027; from 31/08/2026 they would end on 31
  // February, which becomes 28/02/2027, one day after the day asked.
  for (const Case& c : cases)
    EXPECT_EQ(Due(club::EvaluatePapers(c.who, c.rules, c.season, c.date, c.days)), c.due) << c.what;
}

TEST(DocumentRules, ReasonsNameTheSeasonOrTheDate) {
  // The certificate was recorded for season 2025 but is judged by its date alone, so it still
  // counts in 2026. With no photos given, the adult's season paper comes second in the list.
  const club::PaperCase who{"19900101", true, {"contact"}, {{"certificat", 2025, "20260111"}}};
  const std::vector<club::PaperDue> due =
      club::EvaluatePapers(who, club::DefaultDocumentRules(), 2026, "20270110", 30);
  // An assertion that stops the test, because the lines below index both entries.
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].reason, "expire le 11/01/2027");
  // The first day the certificate no longer counts, not its last valid one: a paper dated exactly
  // 12 months before the day asked is expired. The reason shows the same day in French order.
  EXPECT_EQ(due[0].until, "20270111");
  EXPECT_EQ(due[1].reason, "aucune pour la saison 2026 - 2027");
  EXPECT_TRUE(due[0].rule->blocksCompetition);
}

TEST(DocumentRules, ShippedRulesSayWhenTheyWereWrittenAndReadBackTheSame) {
  const club::DocumentRules& rules = club::DefaultDocumentRules();
  // The date is part of the rules, read from the "# written" line, so a new date in the shipped
  // rules has to be changed here as well.
  EXPECT_EQ(rules.written, "2027-01-02");
  // `Find` gives null for a kind without a rule. This is the only check on "assurance", which no
  // case of the first test lists as due.
  for (const char* kind : {"certificat", "questionnaire", "autorisation-parentale", "autorisation-competition",
                           "assurance", "photos"})
    EXPECT_NE(rules.Find(kind), nullptr) << kind;
  // Rules are compared, not text, so the writer may change its spacing or comments as long as the
  // parser reads the same rules back.
  EXPECT_EQ(club::ParseDocumentRules(club::DocumentRulesText(rules)), rules);
  EXPECT_EQ(club::ParseDocumentRules(club::DocumentRulesText(club::ParseDocumentRules(kStricterClub))),
            club::ParseDocumentRules(kStricterClub));
}

TEST(DocumentRules, ABadLineIsRefusedWithItsNumber) {
  struct Case {
    const char* text;
    // Looked for anywhere in the exception's text, so wording around it may change, but the line
    // number and the quoted value may not.
    const char* message;
  } cases[] = {
      {"photos; Photos; tous; ; saison; non\n", "line 1: 6 parts"},
      {"# x\nPhotos; Photos; tous; ; saison; non; PHOTOS\n", "line 2: \"Photos\" is not a kind"},
      {"photos; Photos; tous; ; saison; non; PHOTOS\nphotos; Encore; tous; ; saison; non; -\n",
       "line 2: photos has a rule already"},
      {"photos; ; tous; ; saison; non; PHOTOS\n", "line 1: photos has no label"},
      {"photos; Photos; enfants; ; saison; non; PHOTOS\n", "line 1: \"enfants\" is not a group"},
      {"photos; Photos; mineurs+majeurs; ; saison; non; PHOTOS\n", "line 1: nobody is both"},
      {"photos; Photos; tous; ; 0 mois; non; PHOTOS\n", "line 1: \"0 mois\" is not a validity"},
      {"photos; Photos; tous; ; 2 semaines; non; PHOTOS\n", "line 1: \"2 semaines\" is not a validity"},
      {"photos; Photos; tous; ; saison; peut-être; PHOTOS\n", "line 1: \"peut-être\" where oui or non"},
      {"photos; Photos; tous; ; saison; non; LICENCE\n", "line 1: \"LICENCE\" is not a box"},
      {"# written 2027-13-01\n", "line 1: \"2027-13-01\" is not a date"},
  };
  for (const Case& c : cases) {
    try {
      club::ParseDocumentRules(c.text);
      // Reached only if the parser did not throw; without it, an accepted bad line would pass
      // unnoticed.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const club::DocumentRulesError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(DocumentRules, AClubFileThatCannotBeUsedKeepsTheShippedRules) {
  testing_support::TempDir dir;
  std::string error;
  // Having no club file is the normal case, not an error: the shipped rules apply and the message
  // stays empty.
  EXPECT_EQ(club::LoadDocumentRules(dir.path(), &error), club::DefaultDocumentRules());
  EXPECT_EQ(error, "");

  club::SaveDocumentRules(dir.path(), club::ParseDocumentRules(kStricterClub));
  EXPECT_EQ(club::LoadDocumentRules(dir.path(), &error), club::ParseDocumentRules(kStricterClub));
  EXPECT_EQ(error, "");

  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded again.
  std::ofstream(dir / club::kDocumentRulesFile, std::ios::app) << "photos; Photos; tous; ; saison; non; -\n";
  // One bad line discards the whole club file: the valid certificate rule above it is not kept and
  // mixed with the shipped ones.
  EXPECT_EQ(club::LoadDocumentRules(dir.path(), &error), club::DefaultDocumentRules());
  // The number itself is left out of the check, since it depends on how many lines
  // `SaveDocumentRules` writes.
  EXPECT_NE(error.find("Pieces.regles line "), std::string::npos) << error;
  EXPECT_NE(error.find("photos has a rule already; the shipped rules are used"), std::string::npos) << error;

  // The file has to go first, because a directory cannot be created under a name a file already
  // holds.
  fs::remove(dir / club::kDocumentRulesFile);
  fs::create_directory(dir / club::kDocumentRulesFile);  // there, but no file to read
  // Emptied so that the message of the previous load cannot satisfy the check below.
  error.clear();
  EXPECT_EQ(club::LoadDocumentRules(dir.path(), &error), club::DefaultDocumentRules());
  EXPECT_NE(error.find("Pieces.regles"), std::string::npos) << error;
}

}  // namespace

// tatamix-admin payment, run as users run it: add, list, owed and export, what they refuse,
// the register in check and backup, and the CSV read back by Python's csv module.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "admin_run.h"
#include "club/club_fixture.h"
#include "club/payment_register.h"
#include "members/member_backup.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

// Runs the payment commands against a small club made afresh for each test and checks exit status,
// printed lines and what stays in the register. The tests drive the program through Run, which
// points a command at folder_, and read results back with later commands, so a wrong write shows
// in list, owed or check. Two tests open the tables directly to plant states the commands would
// not produce, then close them before the next command. The fault test calls Admin itself, since
// it needs a different data folder and a fault plan for each run.
class PaymentCommand : public ::testing::Test {
 protected:
  void SetUp() override { club_test::MakeClub(folder_, 3, 2026); }
  // Puts --data after the command words, because payment takes a second word: {"payment", "list",
  // "--member", "2"} becomes payment list --data FOLDER --member 2, while {"check"} gets it after
  // one word. The min keeps the insertion point inside a lone "payment". args must not be empty.
  admin_test::Run Run(std::vector<std::string> args) {
    const std::ptrdiff_t words = args[0] == "payment" ? std::min<std::ptrdiff_t>(2, std::ssize(args)) : 1;
    args.insert(args.begin() + words, {"--data", folder_.string()});
    return Admin(args, dir_.path());
  }
  testing_support::TempDir dir_;
  // Built from dir_, so it has to stay declared after it. Run reads it at each call, which lets a
  // test switch to another club by assigning it.
  fs::path folder_ = dir_ / "data";
};

TEST_F(PaymentCommand, AddListOwedInCentsAndFrenchText) {
  // The cheque number is kept as text: 0001234 must come back with its leading zeros, and 100,50
  // as 10050 cents.
  auto cheque = Run({"payment", "add", "--member", "2", "--amount", "100,50", "--method", "cheque", "--date",
                     "2026-09-15", "--cheque", "0001234", "--bank", "Crédit Agricole", "--cash-on", "2026-11-05"});
  ASSERT_EQ(cheque.status, 0) << cheque.err;
  EXPECT_EQ(cheque.out,
            "{\"row\":1,\"member\":2,\"name\":\"MEMBRE0002 Jérôme\",\"season\":2026,\"date\":\"2026-09-15\","
            "\"amount_cents\":10050,\"amount\":\"100,50\u00a0€\",\"method\":\"cheque\",\"cheque\":\"0001234\","
            "\"bank\":\"Crédit Agricole\",\"cash_on\":\"2026-11-05\",\"deposited\":null,\"slip\":\"\",\"payer\":\"\","
            "\"family\":0,\"group\":\"\",\"aid\":null,\"note\":\"\"}\n");
  // A decimal point is accepted as well as a comma: 35.00 is stored as 3500 cents.
  ASSERT_EQ(Run({"payment", "add", "--member", "2", "--amount", "35.00", "--method", "pass", "--cheque", "PS-7Q2X",
                 "--date", "2026-09-20"}).status, 0);
  // This one belongs to season 2025, so it must not lower what member 1 owes for 2026.
  ASSERT_EQ(Run({"payment", "add", "--member", "1", "--amount", "1 000", "--method", "transfer", "--season", "2025",
                 "--date", "2025-10-01"}).status, 0);

  auto list = Run({"payment", "list", "--member", "2"});
  ASSERT_EQ(list.status, 0) << list.err;
  ASSERT_EQ(Lines(list.out).size(), 2u);
  // list must print a payment exactly as add did. Lines drops the line end, hence the one put back
  // here.
  EXPECT_EQ(Lines(list.out)[0] + "\n", cheque.out);
  EXPECT_NE(Lines(list.out)[1].find("\"amount_cents\":3500,\"amount\":\"35,00\u00a0€\",\"method\":\"pass\",\"cheque\":"
                                    "\"PS-7Q2X\""), std::string::npos);
  EXPECT_NE(Lines(list.out)[1].find("\"aid\":\"awaiting\""), std::string::npos) << "an aid code awaits its repayment";
  EXPECT_EQ(Lines(Run({"payment", "list", "--season", "2025"}).out).size(), 1u);

  // TOTAL is 135,50 for everyone: member 2 paid 135,50 and owes nothing.
  auto owed = Run({"payment", "owed", "--season", "2026"});
  ASSERT_EQ(owed.status, 0) << owed.err;
  // Member 2 is left out, since 10050 + 3500 = 13550 cents settles the season. Members 1 and 3
  // remain.
  ASSERT_EQ(Lines(owed.out).size(), 2u) << owed.out;
  EXPECT_EQ(Lines(owed.out)[0],
            "{\"member\":1,\"name\":\"MEMBRE0001 Élodie\",\"season\":2026,\"due_cents\":13550,\"due\":\"135,50\u00a0€\","
            "\"discount_cents\":0,\"discount\":\"0,00\u00a0€\",\"paid_cents\":0,\"paid\":\"0,00\u00a0€\","
            "\"owed_cents\":13550,\"owed\":\"135,50\u00a0€\",\"family\":0}");
  EXPECT_EQ(Lines(owed.out)[1].substr(0, 12), "{\"member\":3,");
  EXPECT_EQ(Run({"payment", "owed"}).out, owed.out) << "the season under way by default";
}

TEST_F(PaymentCommand, RefusedWithTheReasonAndNothingWritten) {
  // In these cases status 2 goes with options that are missing, malformed or do not fit together,
  // and 3 with a well-formed request that the records or the payment rules refuse, such as member
  // 9 in a club of three.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--member", "1", "--amount", "-5", "--method", "cash"}, 2, "cannot be negative"},
      {{"--member", "1", "--amount", "0,001", "--method", "cash"}, 2, "more than two decimals"},
      {{"--member", "1", "--amount", "12 50", "--method", "cash"}, 2, "groups of three"},
      {{"--member", "1", "--amount", "0", "--method", "cash"}, 3, "above zero"},
      {{"--member", "1", "--amount", "10", "--method", "gold"}, 2, "--method takes cash"},
      {{"--member", "1", "--amount", "10", "--method", "cheque"}, 2, "needs --cheque NUMBER and --bank NAME"},
      {{"--member", "1", "--amount", "10", "--method", "cash", "--bank", "X"}, 2, "--bank is for --method cheque"},
      {{"--member", "1", "--amount", "10", "--method", "cheque", "--cheque", "1", "--bank", "B", "--date", "2026-10-01",
        "--cash-on", "2026-09-01"}, 3, "cannot be cashed before it was received"},
      {{"--member", "1", "--amount", "10", "--method", "cash", "--date", "2026-02-30"}, 2, "--date takes a date"},
      {{"--member", "1", "--amount", "10", "--method", "cash", "--season", "26"}, 2, "--season takes"},
      {{"--member", "9", "--amount", "10", "--method", "cash"}, 3, "no member record 9"},
      {{"--amount", "10", "--method", "cash"}, 2, "--member RECNO is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"payment", "add"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = Run(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // One look after all the refusals is enough: a row written by any of them would be listed here.
  EXPECT_EQ(Run({"payment", "list"}).out, "");
  EXPECT_EQ(Run({"payment", "owed", "--out", "x.csv"}).status, 2);
}

TEST_F(PaymentCommand, CheckBackupAndTheCsvReadBack) {
  // The bank name holds both the CSV separator and quotes, so the file reads back whole only if
  // the field is quoted and its quotes are escaped.
  ASSERT_EQ(Run({"payment", "add", "--member", "1", "--amount", "1 250,00", "--method", "cheque", "--cheque", "77",
                 "--bank", "Banque; \"Populaire\"", "--date", "2026-09-02"}).status, 0);
  // Recorded second but dated a day earlier: the export must put it first.
  ASSERT_EQ(Run({"payment", "add", "--member", "3", "--amount", "12,5", "--method", "cash", "--date", "2026-09-01"})
                .status, 0);
  auto check = Run({"check"});
  ASSERT_EQ(check.status, 0) << check.out << check.err;
  // Two rows with an entry in each of two tags make the 4 keys.
  EXPECT_NE(check.out.find("OK Reglements.dbf: 2 rows, 2 tags, 4 keys, every row's member found"), std::string::npos)
      << check.out;

  fs::create_directories(dir_ / "backup");
  auto backup = Run({"backup", "--to", (dir_ / "backup").string()});
  ASSERT_EQ(backup.status, 0) << backup.err;
  const std::optional<fs::path> set = members::LatestBackupSet(dir_ / "backup");
  ASSERT_TRUE(set.has_value());
  EXPECT_TRUE(fs::exists(*set / "Reglements.dbf") && fs::exists(*set / "Reglements.mdx"));

  const fs::path csv = dir_ / "reglements.csv";
  auto exported = Run({"payment", "export", "--season", "2026", "--out", csv.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("\"payments\":2}"), std::string::npos);
  // Placed after the check, backup and export assertions, so a machine without Python skips only
  // the reading back.
  if (!admin_test::PythonHas("csv")) GTEST_SKIP() << "no python3";
  const fs::path script = dir_ / "read.py";
  // utf-8-sig drops a leading byte order mark, which would otherwise stick to the first heading;
  // newline='' leaves line ends to the csv module. Columns are fetched by heading, so their order
  // in the file does not matter.
  std::ofstream(script) << "import csv, sys\n"
                           "rows = list(csv.DictReader(open(sys.argv[1], encoding='utf-8-sig', newline=''), delimiter=';'))\n"
                           "for r in rows: print(r['Date'], r['Nom'], r['Montant'], r['Mode'], r['Banque'], sep='|')\n";
  auto read = admin_test::RunProgram("/usr/bin/python3", {script.string(), csv.string()}, dir_ / "py.err");
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out,
            "01/09/2026|MEMBRE0003|12,50|Espèces|\n"
            "02/09/2026|MEMBRE0001|1250,00|Chèque|Banque; \"Populaire\"\n");
}

// A split payment missing rows (as a stopped recording leaves it): not counted, named by
// check and list, and gone once the next payment is recorded; the reindex rebuilds the tags.
TEST_F(PaymentCommand, AStoppedSplitIsNamedThenRemovedAndTheIndexRebuilt) {
  ASSERT_EQ(Run({"payment", "add", "--member", "1", "--amount", "10", "--method", "cash"}).status, 0);
  {
    // The block closes the register before check runs in a process of its own.
    club::PaymentRegister reg(folder_, false, true);
    // Starts from a stored row, so the fields not set below already hold valid values.
    club::PaymentRow half = reg.Rows().rows.front();
    half.member = 2;
    // Matches member 2 as the table holds it, in code page 850, so the missing rows are the only
    // thing wrong with this payment.
    half.fingerprint = {"MEMBRE0002", platform::FromUtf8(850, "Jérôme"), club_test::Birth(2)};
    half.group = "0123456789ABCDEF";
    // Three parts are announced but a single row carries the group, which makes the split
    // incomplete.
    half.parts = 3;
    half.cents = 5000;
    std::vector<uint8_t> record = reg.Table().NewRecord();
    reg.Encode(half, record.data());
    reg.Table().Append(record);
  }
  auto check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE((check.out + check.err).find("the split payment 0123456789ABCDEF misses rows"), std::string::npos)
      << check.out << check.err;
  auto list = Run({"payment", "list"});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(Lines(list.out).size(), 1u) << "the incomplete split is not shown";
  const std::vector<std::string> owed = Lines(Run({"payment", "owed"}).out);
  // All three members still owe: 10 euros do not settle member 1, and the 5000 cents of the half
  // split must not count for member 2.
  ASSERT_EQ(owed.size(), 3u);
  EXPECT_NE(owed[1].find("{\"member\":2,"), std::string::npos);
  EXPECT_NE(owed[1].find("\"paid_cents\":0,"), std::string::npos) << owed[1];

  ASSERT_EQ(Run({"payment", "add", "--member", "3", "--amount", "10", "--method", "cash"}).status, 0);
  check = Run({"check"});
  EXPECT_EQ(check.status, 0) << check.err;
  // The removed row still takes its place in the count: the first payment, the half split and the
  // new one make three.
  EXPECT_NE(check.out.find("OK Reglements.dbf: 3 rows"), std::string::npos) << check.out;
  fs::remove(folder_ / "Reglements.mdx");
  EXPECT_NE(Run({"payment", "list"}).status, 0) << "a missing index is said";
  ASSERT_EQ(Run({"reindex"}).status, 0);
  EXPECT_EQ(Run({"check"}).status, 0);
}

// A full disk or kill -9 at every file operation of `payment add`: the command succeeds only
// when the payment is stored, and what is stored is counted once, with a sound table.
TEST_F(PaymentCommand, StoppedAtEveryWriteItNeverClaimsAPaymentItDidNotStore) {
  ASSERT_EQ(Run({"payment", "add", "--member", "1", "--amount", "10", "--method", "cash"}).status, 0);
  const fs::path base = dir_ / "base";
  // Copies the files into a new folder. Every run below starts from this same state, with one
  // payment already stored.
  fs::copy(folder_, base);
  auto add = [&](const fs::path& data, const std::string& plan) {
    return Admin({"payment", "add", "--data", data.string(), "--member", "2", "--amount", "42,50", "--method", "cheque",
                  "--cheque", "881", "--bank", "LCL", "--date", "2026-09-10"},
                 dir_.path(), {"TATAMIX_FAULT=" + plan});
  };
  const fs::path counted = dir_ / "counted";
  fs::copy(base, counted);
  // With at=0 nothing is stopped: the run succeeds and reports how many changes it made, which
  // gives the range of points to replay.
  ASSERT_EQ(add(counted, "at=0,ops=all,report=" + (dir_ / "count").string()).status, 0);
  std::ifstream countFile(dir_ / "count");
  int count = 0;
  countFile >> count;
  ASSERT_GT(count, 2);
  for (const char* action : {"full", "fail", "exit-after", "exit-torn"})
    for (int point = 1; point <= count; ++point) {
      SCOPED_TRACE(std::string(action) + " at " + std::to_string(point));
      const fs::path run = dir_ / "run";
      // Begins again from an undamaged copy, so no point inherits what the previous one left. The
      // copy would also fail on files already there.
      fs::remove_all(run);
      fs::copy(base, run);
      const auto cut = add(run, "at=" + std::to_string(point) + ",action=" + action + ",ops=all");
      EXPECT_TRUE(cut.status == 0 || cut.status == 3 || cut.status == 86) << cut.status << cut.err;
      const auto list = Admin({"payment", "list", "--data", run.string(), "--member", "2"}, dir_.path());
      const size_t stored = Lines(list.out).size();
      // Binding only on success, which requires exactly one stored row. Otherwise stored is
      // compared with itself and passes, since a command stopped late may have stored its payment
      // without reporting it; the next line still forbids a second copy.
      EXPECT_EQ(stored, cut.status == 0 ? 1u : stored) << "a success is a stored payment";
      EXPECT_LE(stored, 1u);
      // The engine finishes an append stopped before its count at the next opening for writing.
      ASSERT_EQ(Admin({"payment", "add", "--data", run.string(), "--member", "3", "--amount", "1", "--method", "cash"},
                      dir_.path()).status, 0);
      const auto check = Admin({"check", "--data", run.string()}, dir_.path());
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      // Ends at the first bad point, which the trace names, instead of repeating the failure for
      // those after it.
      if (HasFailure()) return;
    }
}

// Another program renumbers the member table: check names the payments that lost their
// member, relink finds them again (by fingerprint, or a corrected first name), and the
// balances are right again.
TEST_F(PaymentCommand, RelinkFindsEachPaymentsMemberAgainAfterTheTableWasRenumbered) {
  // Assigns folder_ while passing it, so Run works on this four-member club from here on.
  club_test::MakeClub(folder_ = dir_ / "four", 4, 2026);
  // Member N pays N0 euros, so an amount tells who paid it whatever record the payment ends up on.
  for (const char* member : {"1", "2", "3", "4"})
    ASSERT_EQ(Run({"payment", "add", "--member", member, "--amount", std::string(member) + "0", "--method", "cash"})
                  .status, 0);
  {
    // Records 1 and 2 swapped, 3 with a corrected first name, 4 another person.
    club::MemberTable members(folder_, true);
    // Read before any change, so the second half of the swap still has the old values. The list is
    // indexed by record number: before[2] is record 2.
    const std::vector<club::MemberFacts> before = members.ReadAll();
    auto put = [&](int32_t recNo, const club::Fingerprint& f) {
      members.Update(recNo, [&](uint8_t* record) {
        members.SetText(record, "NOM", f.surname);
        members.SetText(record, "PRENOM", f.firstName);
        members.SetText(record, "NAISSANCE", f.birth);
        return true;
      });
    };
    put(1, before[2].fingerprint);
    put(2, before[1].fingerprint);
    // Surname and birth date stay, which is what lets relink count this as renamed and not
    // unmatched.
    put(3, {before[3].fingerprint.surname, "Anne", before[3].fingerprint.birth});
    put(4, {"AUTRE", "Personne", "19990101"});
  }
  auto check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE((check.out + check.err).find("(tatamix-admin payment relink finds its member again)"), std::string::npos);
  auto relink = Run({"payment", "relink"});
  EXPECT_EQ(relink.status, 1) << "member 4's payment matches nobody";
  EXPECT_EQ(relink.out, "{\"relinked\":2,\"renamed\":1,\"unmatched\":1}\n");
  EXPECT_NE(relink.err.find("Reglements.dbf: row 4 is MEMBRE0004"), std::string::npos) << relink.err;
  // Payments follow the person, not the record: record 1 now holds the former member 2, so it
  // lists 2000 cents, and record 2 lists 1000.
  struct Expected {
    const char* member;
    const char* paid;
  } expected[] = {{"1", "\"amount_cents\":2000"}, {"2", "\"amount_cents\":1000"}, {"3", "\"amount_cents\":3000"}};
  for (const Expected& e : expected) {
    const auto list = Run({"payment", "list", "--member", e.member});
    ASSERT_EQ(Lines(list.out).size(), 1u) << e.member << list.err;
    EXPECT_NE(list.out.find(e.paid), std::string::npos) << list.out;
  }
  // The 40 euros of the former member 4 must not pass to the stranger now on that record.
  EXPECT_EQ(Lines(Run({"payment", "list", "--member", "4"}).out).size(), 0u);
}

}  // namespace

// The payment and family registers: a split payment across a family's children with the
// family discount, the balance of a closed season from its frozen total, a split stopped at
// every write (all or nothing), and two workstations recording for one family at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "club/club_fixture.h"
#include "club/family_register.h"
#include "club/money.h"
#include "club/payment_balance.h"
#include "club/payment_register.h"
#include "club/rollover.h"
#include "club/season_register.h"
#include "platform/file_faults.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A cheque that passes every check: number, bank and a cashing date after the day received.
// Neither member nor family is set, so the caller fills in a member or passes shares.
club::PaymentRow Cheque(int64_t cents, const char* number = "0001234") {
  club::PaymentRow p;
  p.season = 2026;
  p.received = "20260915";
  p.cents = cents;
  p.method = club::PaymentMethod::kCheque;
  p.number = number;
  p.bank = "CREDIT AGRICOLE";
  p.cashOn = "20261015";
  p.payer = "DURAND Anne";
  return p;
}

// A family of members 1, 2, 3 with 10 % off from the second member.
int32_t MakeFamily(const fs::path& folder) {
  club::Family family;
  family.payer = "DURAND Anne";
  family.address = "3 rue des Lilas";
  family.postalCode = "45200";
  family.town = "MONTARGIS";
  // The percentage is held in hundredths, so 1000 is 10,00 %, and the 2 is the first place in the
  // family that gets it.
  family.rule = {club::DiscountKind::kPercent, 1000, 2};
  const int32_t id = club::FamilyRegister(folder, true, true).Add(family);
  // The order of joining sets the places: member 1 comes first and pays in full, members 2 and 3
  // get the discount.
  for (int32_t member : {1, 2, 3}) club::JoinFamily(folder, id, member);
  return id;
}

class PaymentRegisterTest : public ::testing::Test {
 protected:
  // Four members, one more than the family takes, so member 4 can show what happens outside it.
  void SetUp() override { club_test::MakeClub(folder_, 4, 2026); }
  // Reads the registers again at each call, so a test can change them and ask for the new balance
  // straight away.
  club::Balance Balance(int32_t member, int season = 2026) {
    return club::BalanceOf(club::ReadClubPayments(folder_), member, season);
  }
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
};

TEST(DiscountRule, OffTheDueFromTheNthMember) {
  struct Case {
    // Amounts are in cents and places count from 1. Ten per cent of 13550 is 1355 from the second
    // place on, and the first place gets nothing.
    club::DiscountRule rule;
    int64_t due;
    int nth;
    int64_t off;
  } cases[] = {
      {{club::DiscountKind::kPercent, 1000, 2}, 13550, 1, 0},
      {{club::DiscountKind::kPercent, 1000, 2}, 13550, 2, 1355},
      {{club::DiscountKind::kPercent, 1000, 2}, 13555, 3, 1356},  // 1355,5 cents: half up
      {{club::DiscountKind::kPercent, 1250, 1}, 10001, 1, 1250},  // 1250,125 cents: down
      {{club::DiscountKind::kAmount, 2000, 3}, 13550, 2, 0},
      {{club::DiscountKind::kAmount, 2000, 3}, 13550, 3, 2000},
      {{club::DiscountKind::kAmount, 20000, 1}, 13550, 1, 13550},  // never more than the due
      {{club::DiscountKind::kPercent, 1000, 2}, 0, 2, 0},         // not of the season
      {{club::DiscountKind::kNone, 1000, 1}, 13550, 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rule.On(c.due, c.nth), c.off) << c.due << " as member " << c.nth;
  EXPECT_EQ((club::DiscountRule{club::DiscountKind::kPercent, 1000, 2}.Describe()), "10,00\xC2\xA0% dès le 2e membre");
}

TEST_F(PaymentRegisterTest, ASplitAcrossThreeChildrenWithTheFamilyDiscount) {
  const int32_t family = MakeFamily(folder_);
  club::PaymentRow payment = Cheque(30000);
  payment.family = family;
  // The three shares add up to the 30000 of the cheque, as a split must, and each becomes a row of
  // its own.
  const std::vector<club::PaymentRow> rows = club::RecordPayment(folder_, payment, {{1, 10000}, {2, 10000}, {3, 10000}});
  ASSERT_EQ(rows.size(), 3u);
  // A common group ties the rows together, and each row also carries the number of parts, so a
  // reader can tell whether a split is whole.
  EXPECT_EQ(rows[0].group, rows[2].group);
  EXPECT_EQ(rows[1].parts, 3);
  // The function is called on the spot to build a payment without cheque details. Its 2195 cents
  // are exactly what member 2 still owes: 13550 less 1355 less 10000.
  club::RecordPayment(folder_, [] {
    club::PaymentRow cash;
    cash.member = 2;
    cash.season = 2026;
    cash.received = "20261002";
    cash.cents = 2195;
    return cash;
  }());

  // TOTAL 135,50 each; the second and third members of the family get 13,55 off.
  struct Expected {
    int32_t member;
    int64_t discount, paid, owed;
  } expected[] = {{1, 0, 10000, 3550}, {2, 1355, 12195, 0}, {3, 1355, 10000, 2195}, {4, 0, 0, 13550}};
  const club::ClubPayments club = club::ReadClubPayments(folder_);
  int64_t familyOwes = 0;
  for (const Expected& e : expected) {
    const club::Balance b = club::BalanceOf(club, e.member, 2026);
    SCOPED_TRACE(e.member);
    EXPECT_EQ(b.due, 13550);
    EXPECT_EQ(b.discount, e.discount);
    EXPECT_EQ(b.paid, e.paid);
    EXPECT_EQ(b.Owed(), e.owed);
    // Member 4 belongs to no family, so its 13550 must stay out of this sum.
    if (b.family == family) familyOwes += b.Owed();
  }
  EXPECT_EQ(familyOwes, 3550 + 2195);
  std::vector<int32_t> owing;
  for (const club::Balance& b : club::StillOwing(club, 2026)) owing.push_back(b.member);
  // Member 2 is absent because its balance is zero.
  EXPECT_EQ(owing, (std::vector<int32_t>{1, 3, 4}));

  // A member taken out of the family loses its place: the third becomes the second.
  club::FamilyRegister(folder_, false, true).RemoveMember(family, 2);
  // Discounts are worked out from the family as it stands now, so member 2 loses its own at once,
  // while member 3 moves to second place and keeps 1355.
  EXPECT_EQ(Balance(2).discount, 0);
  EXPECT_EQ(Balance(3).discount, 1355);
  // Removing one row of the split removes the whole payment.
  club::PaymentRegister(folder_, false, true).Remove(rows[1].row);
  EXPECT_EQ(Balance(1).paid, 0);
  // The cash payment was not part of the split, so it remains when the cheque's three rows go.
  EXPECT_EQ(Balance(2).paid, 2195);
  club::PaymentRegister reg(folder_, false, false);
  EXPECT_EQ(reg.Table().Check(), std::vector<std::string>{});
}

TEST_F(PaymentRegisterTest, RefusedWithoutWritingAnything) {
  struct Case {
    // Each change spoils one thing in a payment that would otherwise be recorded. The last two
    // keep the shares adding up to the full amount, so the sum cannot be the reason for the
    // refusal.
    std::function<void(club::PaymentRow&, std::vector<club::Share>&)> change;
    const char* message;
  } cases[] = {
      {[](club::PaymentRow& p, auto&) { p.bank = ""; }, "a cheque needs its number and its bank"},
      {[](club::PaymentRow& p, auto&) { p.cashOn = "20260901"; }, "cannot be cashed before it was received"},
      {[](club::PaymentRow& p, auto&) { p.cents = 0; }, "above zero"},
      {[](club::PaymentRow& p, auto&) { p.received = "20260231"; }, "not a date"},
      {[](club::PaymentRow&, auto& s) { s = {{1, 100}, {2, 200}}; }, "do not add up"},
      {[](club::PaymentRow& p, auto& s) { s = {{1, 100}, {1, p.cents - 100}}; }, "has two shares"},
      {[](club::PaymentRow& p, auto& s) { s = {{1, 100}, {9, p.cents - 100}}; }, "no member record 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    club::PaymentRow p = Cheque(5000);
    p.member = 1;
    std::vector<club::Share> shares;
    c.change(p, shares);
    try {
      club::RecordPayment(folder_, p, shares);
      ADD_FAILURE() << "recorded";
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The register may not exist at all after a refusal. That is tested first, so the table is
  // opened only when it is there.
  EXPECT_TRUE(!club::PaymentRegister::Exists(folder_) || club::PaymentRegister(folder_, false, false).Table().Count() == 0);
}

TEST_F(PaymentRegisterTest, AClosedSeasonIsDueWhatTheSeasonRegisterFroze) {
  club::RolloverRequest request;
  request.to = 2027;
  request.date = "20270901";
  // Closes season 2026 with the total of 135,50 that each member then has.
  club::RunRollover(folder_, request);
  {
    // The braces end the table's life before the balances are read.
    club::MemberTable members(folder_, true);
    members.Update(1, [&](uint8_t* record) {
      // 210,10 has no exact double, yet it must come out below as 21010 cents.
      members.SetNumber(record, "TOTAL", 210.1);
      return true;
    });
  }
  club::PaymentRow p = Cheque(5000);
  p.member = 1;
  club::RecordPayment(folder_, p);
  EXPECT_EQ(Balance(1, 2026).due, 13550) << "the frozen total, not the record's new one";
  EXPECT_EQ(Balance(1, 2026).Owed(), 8550);
  // The season under way follows the record, so the new total counts here and not in 2026.
  EXPECT_EQ(Balance(1, 2027).due, 21010);
  EXPECT_EQ(Balance(1, 2027).paid, 0);
  EXPECT_EQ(Balance(1, 2025).due, 0) << "not a member then";
}

// Stopped before, after, or failing at every write of a split payment: the next reading
// counts all of it or none of it, and the next payment recorded leaves a sound table.
TEST_F(PaymentRegisterTest, ASplitStoppedAtEveryWriteIsAllOrNothing) {
  const int32_t family = MakeFamily(folder_);
  // A payment outside the split. Its 100 cents must still be there after each interruption.
  club::PaymentRow first = Cheque(100);
  first.member = 4;
  club::RecordPayment(folder_, first);  // the table exists: the writes counted are the split's
  club::PaymentRow split = Cheque(30000, "0005555");
  split.family = family;
  const std::vector<club::Share> shares = {{1, 10000}, {2, 10000}, {3, 10000}};
  const fs::path base = dir_ / "base";
  // Taken once the first payment is in, so each run below starts from the same files and meets the
  // same sequence of writes.
  fs::copy(folder_, base);

  const fs::path countFile = dir_ / "count";
  // A trial run counts the file operations, with a plan that stops none of them. It runs in a
  // child so that neither the plan nor the split touches this process, and the count comes back
  // through a file because memory is not shared.
  ASSERT_EQ(testing_support::RunInChild([&] {
              platform::InstallFaultPlan({.at = 0, .ops = platform::kFaultAllOps});
              club::RecordPayment(folder_, split, shares);
              std::ofstream(countFile) << platform::CountedFileOperations();
            }),
            0);
  int writes = 0;
  std::ifstream(countFile) >> writes;
  // Guards against a loop with hardly any steps, which would pass without proving much.
  ASSERT_GT(writes, 6);

  using platform::FaultAction;
  int none = 0, all = 0;
  for (FaultAction action : {FaultAction::ExitBefore, FaultAction::ExitAfter, FaultAction::ExitTorn, FaultAction::Fail}) {
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE("action " + std::to_string(static_cast<int>(action)) + " at " + std::to_string(at));
      const fs::path folder = dir_ / "cut";
      // The previous run may have left half a split behind, so the folder is rebuilt from the base
      // each time.
      fs::remove_all(folder);
      fs::copy(base, folder);
      const int status = testing_support::RunInChild([&] {
        platform::InstallFaultPlan({.at = static_cast<uint64_t>(at), .action = action, .ops = platform::kFaultAllOps});
        club::RecordPayment(folder, split, shares);
      });
      // 0 when the payment went through, kFaultExitStatus when the plan ended the process, 1 when
      // the failure came back as an error.
      EXPECT_TRUE(status == 0 || status == 1 || status == platform::kFaultExitStatus) << status;
      // Read before anything has been repaired, so the reader itself must leave out the rows of an
      // unfinished split.
      const club::ClubPayments read = club::ReadClubPayments(folder);
      int64_t paid = 0;
      for (int32_t member : {1, 2, 3}) paid += club::BalanceOf(read, member, 2026).paid;
      // 10000 or 20000 would mean that some shares were counted without the others.
      EXPECT_TRUE(paid == 0 || paid == 30000) << paid;
      (paid == 0 ? none : all) += 1;
      EXPECT_EQ(club::BalanceOf(read, 4, 2026).paid, 100);
      // The next payment removes what a stopped split left and is counted with the rest.
      club::PaymentRow next = Cheque(700, "0007777");
      next.member = 1;
      club::RecordPayment(folder, next);
      club::PaymentRegister reg(folder, false, false);
      // Recording the next payment must have cleared the rows of the stopped split, not just
      // ignored them.
      EXPECT_EQ(reg.Rows().openGroups, std::vector<std::string>{});
      EXPECT_EQ(reg.Table().Check(), std::vector<std::string>{});
      // Member 1 holds a third of the split, so it has 10700 when the split was kept and 700 when
      // it was not.
      EXPECT_EQ(club::BalanceOf(club::ReadClubPayments(folder), 1, 2026).paid, paid / 3 + 700);
      // Stops at the first bad combination, since later ones would mostly repeat the same failure.
      if (HasFailure()) return;
    }
  }
  // Both outcomes must have been seen, otherwise the either-or check above would have tested just
  // one side.
  EXPECT_GT(none, 0);
  EXPECT_GT(all, 0) << "a fault after the last write keeps the payment";
}

// Two workstations (two processes) record payments for the same family at once, singles
// and splits: every payment is kept and the balances are their sums.
TEST_F(PaymentRegisterTest, TwoWorkstationsRecordingForOneFamilyKeepBoth) {
  const int32_t family = MakeFamily(folder_);
  constexpr int kEach = 15;
  std::vector<pid_t> children;
  for (int who = 0; who < 2; ++who) {
    // Anything still buffered would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      // An exception must not leave this block, or the child would carry on as a second copy of
      // the test program.
      try {
        for (int i = 0; i < kEach; ++i) {
          club::PaymentRow p = Cheque(300, who ? "B" : "A");
          p.family = family;
          // True for i = 0, 3, 6, 9 and 12, so 5 of the 15 payments are splits. In the other 10
          // the remainder is 1 or 2, which gives members 2 and 3 five singles each.
          if (i % 3 == 0) {
            club::RecordPayment(folder_, p, {{1, 100}, {2, 100}, {3, 100}});
          } else {
            p.member = 1 + i % 3;
            club::RecordPayment(folder_, p);
          }
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "workstation %d: %s\n", who, e.what());
        status = 1;
      }
      // Ends the child without running destructors, so it cannot delete the temporary folder that
      // the parent and the other child still use.
      _exit(status);
    }
    children.push_back(pid);
  }
  // Both children must have ended before the totals are read.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const club::ClubPayments club = club::ReadClubPayments(folder_);
  // Per workstation: 5 splits of 1,00 each, and 10 singles of 3,00 to members 2, 3, 2, 3, …
  EXPECT_EQ(club::BalanceOf(club, 1, 2026).paid, 2 * (5 * 100));
  // For each workstation 5 shares of 100 and 5 singles of 300 make 2000 cents, so 4000 for the
  // two. A lost or doubled payment would change it.
  EXPECT_EQ(club::BalanceOf(club, 2, 2026).paid, 2 * (5 * 100 + 5 * 300));
  EXPECT_EQ(club::BalanceOf(club, 3, 2026).paid, 2 * (5 * 100 + 5 * 300));
  club::PaymentRegister reg(folder_, false, false);
  // A split takes 3 rows and a single takes 1: 15 and 10 for each workstation, 50 in all.
  EXPECT_EQ(reg.Rows().rows.size(), 2u * (5 * 3 + 10));
  EXPECT_EQ(reg.Table().Check(), std::vector<std::string>{});
}

TEST_F(PaymentRegisterTest, EmptyingTheRegisterEmptiesPaymentsAndFamiliesWithTheSeasons) {
  MakeFamily(folder_);
  club::PaymentRow p = Cheque(500);
  p.member = 1;
  club::RecordPayment(folder_, p);
  // The tables are emptied but stay in place, so they can be opened and counted afterwards.
  club::EmptyRegister(folder_);
  EXPECT_EQ(club::PaymentRegister(folder_, false, false).Table().Count(), 0);
  EXPECT_EQ(club::FamilyRegister(folder_, false, false).Table().Count(), 0);
  const std::vector<fs::path> files = club::RegisterFiles(folder_);
  // Tables and indexes are both looked for, since a table restored without its index would not
  // match it.
  for (const char* name : {"Reglements.dbf", "Reglements.mdx", "Familles.dbf", "Familles.mdx"})
    EXPECT_NE(std::find(files.begin(), files.end(), folder_ / name), files.end()) << name << " is backed up";
}

}  // namespace

// Number fields another program filled past what the program writes read as naming nothing,
// never as a wrapped number: the row's link fails to name a member or a family.
TEST_F(PaymentRegisterTest, NumbersTooLargeForTheirFieldsNameNothing) {
  struct Case {
    const char* field;
    // Ten characters each. 9999999999 is beyond the largest 32-bit number, 2147483647, and the
    // exponent form is far outside the range on the negative side.
    const char* bytes;
    std::function<void(const club::PaymentRows&)> expect;
  } cases[] = {
      {"FAMILLE", "9999999999", [](const club::PaymentRows& r) { EXPECT_EQ(r.rows.at(0).family, -1); }},
      {"FAMILLE", "-9.99e+300", [](const club::PaymentRows& r) { EXPECT_EQ(r.rows.at(0).family, -1); }},
      {"MEMBRE", "9999999999", [](const club::PaymentRows& r) { EXPECT_EQ(r.rows.at(0).member, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.bytes);
    // The club is rebuilt for each case because the previous one left a damaged row.
    fs::remove_all(folder_);
    club_test::MakeClub(folder_, 4, 2026);
    club::PaymentRow p = Cheque(5000);
    p.member = 1;
    club::RecordPayment(folder_, p, {{1, 2000}, {2, 3000}});
    {
      club::PaymentRegister reg(folder_, false, true);
      const int field = reg.Table().Field(c.field);
      // Puts the characters straight into the first row, as another program could, without going
      // through the code that formats numbers.
      reg.Table().Update(1, [&](uint8_t* record) { reg.Table().SetText(record, field, c.bytes); });
    }
    club::PaymentRegister reg(folder_, false, false);
    const club::PaymentRows rows = reg.Rows();
    c.expect(rows);
  }
}

// The payment attestation and the deposit slip, read back from their PDFs with poppler: the
// club's details, the member's own amounts only (a family's shared cheque split per child),
// the amounts right-aligned in their column, the slip's cheques and total.
#include <gtest/gtest.h>

#include <QString>
#include <optional>

#include "club/family_register.h"
#include "club/payment_deposit.h"
#include "club/payment_register.h"
#include "club_reports/payment_papers.h"
#include "pages/render/page_painter.h"
#include "reports/report_fixture.h"

namespace {

using namespace report_test;
namespace fs = std::filesystem;

// poppler splits words at the no-break space before the sign; Find joins words with a blank.
constexpr const char* kEuro = " €";

// Four members stand ready for each test: records 1 to 3 are the DURAND children, joined in one
// family with a discount, and record 4 is Paul MARTIN, who has no family.
class PaymentPapers : public PrintedReport {
 protected:
  void SetUp() override {
    PrintedReport::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // The counter is raised before use, so Léa is born on 2014-05-01, Hugo on 05-02 and Inès on
    // 05-03. The date is built with a fixed zero before the digit, which holds up to nine
    // children.
    for (const char* first : {"Léa", "Hugo", "Inès"})
      AddMember({"NOM=DURAND", std::string("PRENOM=") + first, "NAISSANCE=2014-05-0" + std::to_string(++born_),
                 "SAISON=2026", "TOTAL=135.50"});
    AddMember({"NOM=MARTIN", "PRENOM=Paul", "NAISSANCE=1980-01-01", "SAISON=2026", "TOTAL=200"});
    // The president and the treasurer are given different names because each paper shows its own:
    // the tests look for Paul Martin on the attestation and for Jean Dupont on the deposit slip.
    const auto assoc = Admin({"assoc", "--data", Data(), "TITRE=Karaté Club du Gave", "NUMERO=064123",
                              "PRESIDE=Paul Martin", "TRESOR=Jean Dupont", "ADRESSE=2 avenue du Dojo",
                              "CODEPOSTAL=64000", "VILLE=PAU"});
    ASSERT_EQ(assoc.status, 0) << assoc.err;
    club::Family family;
    family.payer = "DURAND Anne";
    // 1000 stands for ten percent: 135,50 becomes 121,95 after 13,55 off. The amounts expected
    // below show the first child paying the full price and the second and third getting the
    // discount.
    family.rule = {club::DiscountKind::kPercent, 1000, 2};
    family_ = club::FamilyRegister(Data(), true, true).Add(family);
    for (int32_t member : {1, 2, 3}) club::JoinFamily(Data(), family_, member);
  }

  // Amounts are whole cents, so 30000 is 300,00. Member, family, payer and the date to cash on
  // keep their defaults; a test sets those it needs before recording the payment.
  club::PaymentRow Payment(const char* date, int64_t cents, club::PaymentMethod method, const char* number = "",
                           const char* bank = "") {
    club::PaymentRow p;
    p.season = 2026;
    p.received = date;
    p.cents = cents;
    p.method = method;
    p.number = number;
    p.bank = bank;
    return p;
  }

  pdf_boxes::Page Only(const std::vector<pdf_boxes::Page>& pages, size_t at) {
    return at < pages.size() ? pages[at] : pdf_boxes::Page{};
  }

  // The number of pages is checked by the callers on what is read back, before they index the
  // result.
  std::vector<pdf_boxes::Page> Write(pages::Document& document, const std::string& name) {
    const fs::path pdf = dir_ / name;
    pages::WritePdf(document, QString::fromStdString(pdf.string()));
    return pdf_boxes::ReadText(pdf);
  }

  // Raised once per child in SetUp, to give each a different birth date.
  int born_ = 0;
  // The number the register gave the family; the shared cheque of the first test is recorded under
  // it.
  int32_t family_ = 0;
};

bool Has(const pdf_boxes::Page& page, const std::string& text) { return !pdf_boxes::Find(page, text).empty(); }

// The cells of one table row: each found, all at one height.
void ExpectRow(const pdf_boxes::Page& page, const std::vector<std::string>& cells) {
  // Empty until the first cell is found; that cell's top then becomes the height the others are
  // compared with.
  std::optional<double> top;
  for (const std::string& cell : cells) {
    const std::vector<pdf_boxes::Rect> found = pdf_boxes::Find(page, cell);
    // Exactly one match, or the height compared might belong to another row. A failed assertion
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(found.size(), 1u) << cell;
    if (!top) top = found[0].top;
    EXPECT_NEAR(found[0].top, *top, 0.5) << cell;
  }
}

// The amount's right edge at the right margin (10 + 190 mm).
void ExpectRightAligned(const pdf_boxes::Page& page, const std::string& amount) {
  const std::vector<pdf_boxes::Rect> found = pdf_boxes::Find(page, amount);
  ASSERT_FALSE(found.empty()) << amount;
  // Every occurrence is checked, so an amount that is both a row and the total, such as Hugo's
  // 120,00, must be aligned in both places.
  for (const pdf_boxes::Rect& r : found) EXPECT_NEAR(r.right, 200, 1.0) << amount;
}

TEST_F(PaymentPapers, EachChildsAttestationNamesOnlyItsOwnAmounts) {
  club::PaymentRow shared = Payment("20260910", 30000, club::PaymentMethod::kCheque, "0004521", "La Banque Postale");
  shared.family = family_;
  shared.payer = "DURAND Anne";
  // The shares add up to the cheque, 100,00 + 120,00 + 80,00 = 300,00, and all differ, so an
  // amount on the wrong page can be told apart.
  club::RecordPayment(Data(), shared, {{1, 10000}, {2, 12000}, {3, 8000}});
  club::PaymentRow cash = Payment("20261003", 3550, club::PaymentMethod::kCash);
  // With this cash Léa has paid 100,00 + 35,50 = 135,50, her full price, and owes nothing.
  cash.member = 1;
  club::RecordPayment(Data(), cash);

  const club::ClubPayments club = club::ReadClubPayments(Data());
  const club_reports::ClubDetails details = club_reports::ReadClubDetails(Data());
  // Each pair is a member and a season; the pages come out in the order of the pairs, which the
  // table of children below relies on.
  auto document = club_reports::LayAttestations(club, details, {{1, 2026}, {2, 2026}, {3, 2026}}, "20261201",
                                                reports::LoadReportPictures(Data()));
  const auto pages = Write(*document, "attestations.pdf");
  ASSERT_EQ(pages.size(), 3u);
  struct Child {
    const char* name;
    const char* born;
    std::vector<std::string> amounts;  // its rows, then its total
    const char* owed;                  // "" when nothing is owed
  } children[] = {
      {"Léa DURAND", "01/05/2014", {"100,00", "35,50", "135,50"}, ""},
      {"Hugo DURAND", "02/05/2014", {"120,00", "120,00"}, "1,95"},  // 135,50 less 13,55 less 120,00
      {"Inès DURAND", "03/05/2014", {"80,00", "80,00"}, "41,95"},
  };
  // The three shares, the cash and the whole cheque. 300,00 is in no child's list, so it must be
  // missing from all three pages.
  const std::string all[] = {"100,00", "120,00", "80,00", "35,50", "300,00"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(children[i].name);
    const pdf_boxes::Page& page = pages[i];
    EXPECT_TRUE(Has(page, "Attestation de paiement"));
    EXPECT_TRUE(Has(page, "Karaté Club du Gave"));
    EXPECT_TRUE(Has(page, "2 avenue du Dojo"));
    EXPECT_TRUE(Has(page, "064123"));
    EXPECT_TRUE(Has(page, children[i].name + std::string(", né(e) le ") + children[i].born));
    EXPECT_TRUE(Has(page, "2026 - 2027"));
    // The town is the club's, and the date is the one handed to the layout, not that of a payment.
    EXPECT_TRUE(Has(page, "Fait à PAU, le 01/12/2026"));
    EXPECT_TRUE(Has(page, "Paul Martin"));
    // The cheque's date, number and bank are the same on the three pages; only the amount beside
    // them is the child's share.
    ExpectRow(page, {"10/09/2026", "Chèque", "n° 0004521 La Banque Postale"});
    for (const std::string& amount : children[i].amounts) ExpectRightAligned(page, amount + kEuro);
    for (const std::string& amount : all) {
      // An amount the child does have was checked just above; the rest must not appear.
      if (std::find(children[i].amounts.begin(), children[i].amounts.end(), amount) != children[i].amounts.end()) continue;
      EXPECT_FALSE(Has(page, amount + kEuro)) << amount << " is another child's or the family's";
    }
    // An empty text starts with its terminating zero, so the test is false for Léa. For Inès the
    // rest is 135,50 less 13,55 less 80,00, which is 41,95.
    if (*children[i].owed) {
      EXPECT_TRUE(Has(page, "Reste à régler"));
      ExpectRightAligned(page, children[i].owed + std::string(kEuro));
    } else {
      EXPECT_FALSE(Has(page, "Reste à régler"));
    }
  }
}

TEST_F(PaymentPapers, TheCommandWritesOneAttestation) {
  // The command takes euros: 200 here is printed as 200,00, where a payment row would hold 20000
  // cents.
  const auto add = Admin({"payment", "add", "--data", Data(), "--member", "4", "--amount", "200", "--method",
                          "transfer", "--date", "2026-09-05"});
  ASSERT_EQ(add.status, 0) << add.err;
  const fs::path pdf = dir_ / "martin.pdf";
  const auto run = Admin({"attestation", "--data", Data(), "--member", "4", "--season", "2026", "--date", "2026-12-24",
                          "--pdf", pdf.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole output is compared, with its closing newline, so any extra line on standard output
  // fails the test.
  EXPECT_EQ(run.out, "{\"file\":\"" + pdf.string() + "\",\"pages\":1}\n");
  const pdf_boxes::Page page = OnlyPage(pdf);
  EXPECT_TRUE(Has(page, "Paul MARTIN, né(e) le 01/01/1980"));
  EXPECT_TRUE(Has(page, "Virement"));
  EXPECT_TRUE(Has(page, "Fait à PAU, le 24/12/2026"));
  ExpectRightAligned(page, std::string("200,00") + kEuro);
  // A member that does not exist ends with status 3 and a message naming the record.
  const auto missing = Admin({"attestation", "--data", Data(), "--member", "9", "--season", "2026", "--pdf", pdf.string()});
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("no member record 9"), std::string::npos) << missing.err;
  // Leaving out the season ends with status 2, distinct from the unknown member's 3.
  EXPECT_EQ(Admin({"attestation", "--data", Data(), "--member", "4", "--pdf", pdf.string()}).status, 2);
}

TEST_F(PaymentPapers, TheDepositSlipListsEachChequeOnceAndItsTotal) {
  club::PaymentRow shared = Payment("20260910", 30000, club::PaymentMethod::kCheque, "0004521", "La Banque Postale");
  shared.payer = "DURAND Anne";
  // The split is stored as one row per child, three of 100,00, which the slip must bring back
  // together as one cheque of 300,00.
  club::RecordPayment(Data(), shared, {{1, 10000}, {2, 10000}, {3, 10000}});
  club::PaymentRow later = Payment("20260911", 20000, club::PaymentMethod::kCheque, "7788", "Crédit Mutuel");
  later.member = 4;
  // Not to be cashed before 15 January 2027, so this cheque is left out of a slip made on 1
  // October 2026.
  later.cashOn = "20270115";
  club::RecordPayment(Data(), later);
  club::PaymentRow now = Payment("20260912", 5000, club::PaymentMethod::kCheque, "9911", "LCL");
  now.member = 4;
  club::RecordPayment(Data(), now);

  club::ClubPayments club = club::ReadClubPayments(Data());
  const std::vector<club::Cheque> due = club::ChequesToCash(club, "20261001");
  ASSERT_EQ(due.size(), 2u) << "the cheque to cash in January waits";
  EXPECT_EQ(due[0].cents, 30000) << "a split's rows are one cheque";
  const std::string slip = club::NextSlipNumber(club);
  // With no slip recorded yet, numbering starts at 1.
  EXPECT_EQ(slip, "1");
  auto document = club_reports::LayDepositSlip(due, club.codePage, club_reports::ReadClubDetails(Data()), slip,
                                               "20261001", reports::LoadReportPictures(Data()));
  const auto pages = Write(*document, "slip.pdf");
  ASSERT_EQ(pages.size(), 1u);
  const pdf_boxes::Page& page = pages[0];
  EXPECT_TRUE(Has(page, "Bordereau de remise de chèques n° 1"));
  ExpectRow(page, {"0004521", "La Banque Postale", "DURAND Anne", std::string("300,00") + kEuro});
  // The member is the drawer when no payer was recorded.
  ExpectRow(page, {"9911", "LCL", "MARTIN Paul", std::string("50,00") + kEuro});
  EXPECT_FALSE(Has(page, "7788"));
  ExpectRightAligned(page, std::string("300,00") + kEuro);
  ExpectRightAligned(page, std::string("50,00") + kEuro);
  EXPECT_TRUE(Has(page, "2 chèques, total"));
  // 300,00 + 50,00; the cheque of 200,00 still waiting is not counted.
  ExpectRightAligned(page, std::string("350,00") + kEuro);
  EXPECT_TRUE(Has(page, "Jean Dupont"));

  // Depositing writes the slip number and the date to the stored payments. The payments read
  // earlier do not follow, so they are read again before the checks.
  club::DepositCheques(Data(), due, slip, "20261001");
  club = club::ReadClubPayments(Data());
  EXPECT_TRUE(club::ChequesToCash(club, "20261001").empty());
  // On the very day it may be cashed, the waiting cheque is due.
  EXPECT_EQ(club::ChequesToCash(club, "20270115").size(), 1u);
  EXPECT_EQ(club::NextSlipNumber(club), "2");
  // These are payment rows, not cheques: the three rows of the split must each carry the slip, and
  // the cheque left waiting is passed over.
  for (const club::PaymentRow& r : club.payments) {
    if (r.number == "7788") continue;
    EXPECT_EQ(r.slip + " " + r.deposited, "1 20261001");
  }
}

}  // namespace

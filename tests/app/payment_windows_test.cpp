// The payment windows: " Règlements" records a payment and a split across the family from its
// boxes, shows the balance and refuses a bad amount; " Familles" makes a family with its
// discount; " Suivi des règlements" lists who owes, puts the checked cheques on a deposit slip
// and marks them deposited, and marks an aid code repaid.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include "app/payment_windows.h"
#include "pages/document.h"
#include "platform/codepage.h"
#include "club/club_fixture.h"
#include "club/family_register.h"
#include "club/payment_register.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::Find;

// Drives the payment windows through their named widgets and judges them by three things: the text
// they show, the boxes they raise and the rows they leave on disk. A new fixture is built for each
// test, so each starts from its own temporary folder holding a club of five members for season
// 2026. A click runs the window's code before it returns, so an answer or a picked path has to be
// queued on the scripted dialogs before the click that asks for it. The boxes raised pile up until
// they are cleared, which is why the expected counts grow within a test.
class PaymentWindows : public ::testing::Test {
 protected:
  void SetUp() override { club_test::MakeClub(folder_, 5, 2026); }
  // The form of " Règlements" filled as a person types.
  void Type(QWidget& window, const char* date, const char* amount, club::PaymentMethod method, const char* number = "",
            const char* bank = "", const char* cashOn = "") {
    Find<QLineEdit>(&window, "EditRECU")->setText(QString::fromUtf8(date));
    auto* amountBox = Find<QLineEdit>(&window, "EditMONTANT");
    amountBox->setText(QString::fromUtf8(amount));
    // setText emits textChanged but not textEdited, which Qt keeps for a user's typing, so the
    // signal is sent by hand to make the window react as it would to the keyboard.
    emit amountBox->textEdited(amountBox->text());
    // The method's enum value serves as the combo index, so the entries of ComboMODE must stay in
    // the order of club::PaymentMethod.
    Find<QComboBox>(&window, "ComboMODE")->setCurrentIndex(static_cast<int>(method));
    Find<QLineEdit>(&window, "EditNUMERO")->setText(QString::fromUtf8(number));
    Find<QLineEdit>(&window, "EditBANQUE")->setText(QString::fromUtf8(bank));
    Find<QLineEdit>(&window, "EditENCAISSER")->setText(QString::fromUtf8(cashOn));
  }
  // Opens a new register at each call, so the checks see what was written to the folder and not
  // what a window holds in memory.
  std::vector<club::PaymentRow> Rows() { return club::PaymentRegister(folder_, false, false).Rows().rows; }
  testing_support::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path folder_ = dir_ / "data";
  ui::ScriptedDialogs dialogs_;
};

TEST_F(PaymentWindows, FamiliesWindowMakesAFamilyWithItsDiscount) {
  FamiliesWindow window(folder_, dialogs_, 2);
  Find<QLineEdit>(&window, "EditPAYEUR")->setText("DURAND Anne");
  Find<QLineEdit>(&window, "EditVILLE")->setText("PAU");
  // Index 2 is the percentage discount here: the 10 typed next is listed as 10,00 %.
  Find<QComboBox>(&window, "ComboREMISE")->setCurrentIndex(2);
  Find<QLineEdit>(&window, "EditVALEUR")->setText("10");
  Find<QSpinBox>(&window, "EditDESLE")->setValue(2);
  Find<QPushButton>(&window, "ButtonNouvelle")->click();
  auto* families = Find<QTreeWidget>(&window, "ListeFamilles");
  ASSERT_EQ(families->topLevelItemCount(), 1);
  EXPECT_EQ(families->topLevelItem(0)->text(2), QString::fromUtf8("10,00\u00a0% dès le 2e membre"));
  // Adds member 2, the one the window was opened on, to the family just made.
  Find<QPushButton>(&window, "ButtonAjouterMembre")->click();
  Find<QPushButton>(&window, "ButtonAjouterMembre")->click();  // twice: refused
  ASSERT_EQ(dialogs_.boxes().size(), 1u);
  EXPECT_NE(dialogs_.boxes()[0].text.indexOf("is in family 1 already"), -1) << dialogs_.boxes()[0].text.toStdString();
  auto* members = Find<QTreeWidget>(&window, "ListeMembresFamille");
  ASSERT_EQ(members->topLevelItemCount(), 1);
  EXPECT_EQ(members->topLevelItem(0)->text(0), "MEMBRE0002");

  Find<QLineEdit>(&window, "EditVALEUR")->setText("101");
  Find<QPushButton>(&window, "ButtonEnregistrer")->click();
  EXPECT_EQ(dialogs_.boxes().size(), 2u) << "more than 100 % is refused";
  // Read back from disk to show that the refused 101 left the first rule in place. The value is
  // kept in hundredths, so 10 % is 1000.
  const std::vector<club::Family> stored = club::FamilyRegister(folder_, false, false).Families();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].rule.value, 1000);
  EXPECT_EQ(stored[0].town, "PAU");
}

TEST_F(PaymentWindows, PaymentsWindowRecordsAPaymentAndASplitAcrossTheFamily) {
  club::Family family;
  family.payer = "DURAND Anne";
  // For an amount the value is in cents: 10,00 € off from the second member on. Member 1 therefore
  // owes the full 135,50 and members 2 and 3 owe 125,50 each.
  family.rule = {club::DiscountKind::kAmount, 1000, 2};
  const int32_t id = club::FamilyRegister(folder_, true, true).Add(family);
  for (int32_t member : {1, 2, 3}) club::JoinFamily(folder_, id, member);

  PaymentsWindow window(folder_, dialogs_, 2, {});
  EXPECT_EQ(Find<QSpinBox>(&window, "EditSAISON")->value(), 2026) << "the member record's season";
  EXPECT_EQ(Find<QLabel>(&window, "LabelReste")->text(), QString::fromUtf8("Reste dû : 125,50\u00a0€"));

  // Three decimals would be a fraction of a cent, so this is refused with a box and not rounded.
  Type(window, "15/09/2026", "0,001", club::PaymentMethod::kCash);
  Find<QPushButton>(&window, "ButtonAjouter")->click();
  ASSERT_EQ(dialogs_.boxes().size(), 1u);
  EXPECT_EQ(dialogs_.boxes()[0].text, QString::fromUtf8("Montant incorrect : deux décimales au plus (les centimes)."));

  Type(window, "15/09/2026", "100,01", club::PaymentMethod::kCheque, "0004521", "La Poste", "15/10/2026");
  auto* shares = Find<QTableWidget>(&window, "ListeParts");
  ASSERT_EQ(shares->rowCount(), 3);
  // 10001 cents over three members is 3333 each with 2 left over, so the first two shares get
  // 33,34 and the last 33,33.
  EXPECT_EQ(shares->item(1, 1)->text(), "33,34") << "the cents left over go to the first ones";
  EXPECT_EQ(shares->item(2, 1)->text(), "33,33");
  // The shares can be changed by hand as long as they still add up: 40,01 + 33,34 + 26,66 =
  // 100,01.
  shares->item(0, 1)->setText("40,01");
  shares->item(2, 1)->setText("26,66");
  Find<QPushButton>(&window, "ButtonPartager")->click();
  // Still the single box of the refused 0,001, so the split itself raised none.
  EXPECT_EQ(dialogs_.boxes().size(), 1u) << dialogs_.boxes().back().text.toStdString();
  std::vector<club::PaymentRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].cents + rows[1].cents + rows[2].cents, 10001);
  // The shares of one split carry the same group, which ties them together as one payment.
  EXPECT_EQ(rows[0].group, rows[2].group);
  EXPECT_EQ(rows[0].payer, "DURAND Anne") << "the family's payer when none was typed";
  auto* list = Find<QTreeWidget>(&window, "ListeReglements");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QString::fromUtf8("33,34\u00a0€"));
  EXPECT_EQ(Find<QLabel>(&window, "LabelRemise")->text(), QString::fromUtf8("Remise famille : 10,00\u00a0€"));
  // Only this member's own share counts here: 125,50 - 33,34 = 92,16.
  EXPECT_EQ(Find<QLabel>(&window, "LabelReste")->text(), QString::fromUtf8("Reste dû : 92,16\u00a0€"));
  // 135,50 + 125,50 + 125,50 due after the discounts, less the 100,01 paid.
  EXPECT_EQ(Find<QLabel>(&window, "LabelFamille")->text(), QString::fromUtf8("Famille, reste dû : 286,49\u00a0€"));

  // A single payment, then its deletion; deleting the split removes every share.
  Type(window, "20/09/2026", "12,5", club::PaymentMethod::kCash);
  Find<QPushButton>(&window, "ButtonAjouter")->click();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  // The share of 33,34 plus the 12,50 just recorded.
  EXPECT_EQ(Find<QLabel>(&window, "LabelRegle")->text(), QString::fromUtf8("Réglé : 45,84\u00a0€"));
  // The first item is this member's share of the split; the confirmation is queued before the
  // delete button asks for it.
  list->setCurrentItem(list->topLevelItem(0));
  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonSupprimer")->click();
  EXPECT_NE(dialogs_.boxes().back().text.indexOf("partagé"), -1);
  // Four rows were stored, three shares and the single payment. Deleting one share takes the other
  // two members' shares with it.
  EXPECT_EQ(Rows().size(), 1u);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QString::fromUtf8("12,50\u00a0€"));
  // Changed from the form: the row selected fills it, Modifier writes it back.
  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_EQ(Find<QLineEdit>(&window, "EditMONTANT")->text(), "12,50");
  Find<QLineEdit>(&window, "EditMONTANT")->setText("15");
  Find<QLineEdit>(&window, "EditNOTE")->setText(QString::fromUtf8("réglé au dojo"));
  Find<QPushButton>(&window, "ButtonModifier")->click();
  rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cents, 1500);
  // The table stores text in code page 850, so the expected note is converted before the bytes are
  // compared.
  EXPECT_EQ(rows[0].note, platform::FromUtf8(850, "réglé au dojo"));
  EXPECT_EQ(Find<QLabel>(&window, "LabelRegle")->text(), QString::fromUtf8("Réglé : 15,00\u00a0€"));

  // The attestation goes to the preview with this member's amounts only.
  int pages = 0;
  std::vector<std::string> texts;
  // A second window is needed because the first was given an empty preview callback. This one
  // keeps the page count and the texts of the first page; pages starts at 0, so a preview that
  // never came would fail the check.
  PaymentsWindow paper(folder_, dialogs_, 2, [&](pages::Document& d) {
    pages = d.PageCount();
    for (const auto& item : d.PageAt(0).items)
      if (const auto* t = std::get_if<pages::TextItem>(&item)) texts.push_back(t->text);
  });
  Find<QPushButton>(&paper, "ButtonAttestation")->click();
  EXPECT_EQ(pages, 1);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "15,00\u00a0€"), texts.end());
}

// A refused amount is explained in French, whatever was wrong with it, and nothing is written.
TEST_F(PaymentWindows, PaymentsWindowSaysInFrenchWhyAnAmountIsRefused) {
  struct Case {
    const char* typed;
    const char* why;
  };
  // Each entry breaks a different rule. In "1 2345" the group after the space has four digits, and
  // 1000000000 is one cent above the largest amount accepted.
  const Case cases[] = {
      {"", "saisissez-le, par exemple 125,50."},
      {"-5", "il ne peut pas être négatif."},
      {"1 2345", "les espaces ne séparent que des groupes de trois chiffres (1 250,00)."},
      {"12,", "des chiffres sont attendus après la virgule."},
      {"douze", "des chiffres, une virgule et deux décimales, par exemple 125,50."},
      {"1000000000", "999 999 999,99 au plus."},
  };
  // One window serves all the cases, so each refusal must also leave the form usable for the next
  // amount.
  PaymentsWindow window(folder_, dialogs_, 2, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Empties the list of boxes, so that the count of one below belongs to this case alone.
    dialogs_.Clear();
    Type(window, "15/09/2026", c.typed, club::PaymentMethod::kCash);
    Find<QPushButton>(&window, "ButtonAjouter")->click();
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, QString::fromUtf8("Montant incorrect : ") + QString::fromUtf8(c.why));
  }
  // The payment table may not exist when nothing was ever recorded; it is read only if it is
  // there.
  if (fs::exists(folder_ / "Reglements.dbf")) {
    EXPECT_TRUE(Rows().empty());
  }
}

TEST_F(PaymentWindows, FollowUpListsWhoOwesDepositsChequesAndMarksAidsRepaid) {
  club::PaymentRow p;
  p.season = 2026;
  p.received = "20260910";
  p.method = club::PaymentMethod::kCheque;
  p.bank = "LCL";
  // Members 1 and 2 each pay the full 135,50. The row is reused, so cashOn is set on both turns:
  // empty for member 1, a far date for member 2.
  for (int32_t member : {1, 2}) {
    p.member = member;
    p.cents = 13550;
    p.number = "C" + std::to_string(member);
    p.cashOn = member == 2 ? "20990101" : "";
    club::RecordPayment(folder_, p);
  }
  club::PaymentRow pass;
  pass.member = 3;
  pass.season = 2026;
  pass.received = "20260911";
  pass.cents = 5000;
  pass.method = club::PaymentMethod::kPass;
  pass.number = "PS-1";
  club::RecordPayment(folder_, pass);

  int previews = 0;
  PaymentFollowUpWindow window(folder_, dialogs_, [&](pages::Document&) { ++previews; }, {});
  auto* owing = Find<QTreeWidget>(&window, "ListeDus");
  // Member 2 is not listed although the cheque waits until 2099: a payment counts once received,
  // not once cashed.
  ASSERT_EQ(owing->topLevelItemCount(), 3) << "members 3, 4 and 5";
  EXPECT_EQ(owing->topLevelItem(0)->text(5), QString::fromUtf8("85,50\u00a0€"));
  // Member 3 still owes 135,50 - 50,00 = 85,50, and members 4 and 5 owe 135,50 each.
  EXPECT_EQ(Find<QLabel>(&window, "LabelTotalDus")->text(), QString::fromUtf8("3 — Reste dû : 356,50\u00a0€"));

  auto* cheques = Find<QTreeWidget>(&window, "ListeCheques");
  ASSERT_EQ(cheques->topLevelItemCount(), 1) << "the cheque to cash in 2099 waits";
  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonBordereau")->click();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(cheques->topLevelItemCount(), 0);
  // Only the cheque that was listed gets the slip number; the waiting cheque and the aid code keep
  // an empty one.
  for (const club::PaymentRow& r : Rows())
    EXPECT_EQ(r.slip, r.number == "C1" ? "1" : "") << r.number;

  auto* aids = Find<QTreeWidget>(&window, "ListeAides");
  ASSERT_EQ(aids->topLevelItemCount(), 1);
  aids->setCurrentItem(aids->topLevelItem(0));
  Find<QPushButton>(&window, "ButtonRembourse")->click();
  EXPECT_EQ(aids->topLevelItemCount(), 0);

  // Attestations of the members who paid: one document, or one PDF each in a folder.
  auto* papers = Find<QTreeWidget>(&window, "ListeAttestations");
  // Members 1, 2 and 3 have paid something, even if member 3 only in part.
  ASSERT_EQ(papers->topLevelItemCount(), 3);
  papers->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  int pages = 0;
  // Another window with its own check marks: leaving out its first member gives two pages, one for
  // each member left, while the first window still has only member 2 unchecked.
  PaymentFollowUpWindow counting(folder_, dialogs_, [&](pages::Document& d) { pages = d.PageCount(); }, {});
  Find<QTreeWidget>(&counting, "ListeAttestations")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  Find<QPushButton>(&counting, "ButtonApercu")->click();
  EXPECT_EQ(pages, 2);
  const fs::path out = dir_ / "attestations";
  fs::create_directories(out);
  // Queues the folder the next click will ask for; it was created beforehand.
  dialogs_.PickNext(QString::fromStdString(out.string()));
  Find<QPushButton>(&window, "ButtonUnParMembre")->click();
  EXPECT_TRUE(fs::exists(out / "Attestation MEMBRE0001 Élodie 2026-2027.pdf"));
  EXPECT_FALSE(fs::exists(out / "Attestation MEMBRE0002 Jérôme 2026-2027.pdf")) << "unchecked";
  EXPECT_TRUE(fs::exists(out / "Attestation MEMBRE0003 Élodie 2026-2027.pdf"));
  // Nothing queued is left over, so both the deposit question and the folder picker were really
  // shown.
  EXPECT_TRUE(dialogs_.Exhausted());
}

}  // namespace
}  // namespace app

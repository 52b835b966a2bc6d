// The payment windows: " Règlements" (the member's payments of a season, added, changed,
// deleted, or one payment split across the member's family; the balance; the attestation),
// " Familles" (the family payers, their discount rule and their members) and " Suivi des
// règlements" (who still owes, the cheques to cash with their deposit slip, the aid codes
// awaiting repayment). The rules and the writes are club's; these only place boxes.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "club/payment_balance.h"
#include "club/payment_deposit.h"
#include "club_reports/payment_papers.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace pages {
class Document;
}

namespace ui {
class Dialogs;
}

namespace app {

// Shows a laid-out paper in the print preview (print or PDF from there).
using PreviewPaper = std::function<void(pages::Document&)>;

class PaymentsWindow : public QDialog {
 public:
  PaymentsWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int32_t member, PreviewPaper preview,
                 QWidget* parent = nullptr);

 private:
  void Reload();
  void FillForm();
  void FillShares();
  // The form as a payment; nullopt (the reason shown) when a box does not read.
  std::optional<club::PaymentRow> FormPayment();
  void Add(bool split);
  void Change();
  void Delete();
  void Attestation();
  const club::PaymentRow* Selected() const;

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  int32_t member_;
  PreviewPaper preview_;
  club::ClubPayments club_;
  std::vector<club::PaymentRow> rows_;
  const club::Family* family_ = nullptr;
  QLabel* LabelMembre;
  QSpinBox* EditSAISON;
  QTreeWidget* ListeReglements;
  QLabel* LabelDu;
  QLabel* LabelRemise;
  QLabel* LabelRegle;
  QLabel* LabelReste;
  QLabel* LabelFamille;
  QLineEdit* EditRECU;
  QLineEdit* EditMONTANT;
  QComboBox* ComboMODE;
  QLineEdit* EditNUMERO;
  QLineEdit* EditBANQUE;
  QLineEdit* EditENCAISSER;
  QLineEdit* EditTIREUR;
  QLineEdit* EditNOTE;
  QTableWidget* ListeParts;
  QLabel* LabelParts;
  QPushButton* ButtonAjouter;
  QPushButton* ButtonModifier;
  QPushButton* ButtonSupprimer;
  QPushButton* ButtonPartager;
  QPushButton* ButtonAttestation;
  QPushButton* ButtonFermer;
};

class FamiliesWindow : public QDialog {
 public:
  // `member`: the member shown in the main window (0 for none), whom " Ajouter" puts in a family.
  FamiliesWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int32_t member, QWidget* parent = nullptr);

 private:
  void Reload(int32_t select = 0);
  void FillForm();
  std::optional<club::Family> FormFamily();
  const club::Family* Selected() const;
  void Run(const std::function<void()>& change, int32_t select);

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  int32_t member_;
  int codePage_ = 0;
  std::vector<club::Family> families_;
  std::vector<club::MemberFacts> members_;
  QTreeWidget* ListeFamilles;
  QLineEdit* EditPAYEUR;
  QLineEdit* EditADRESSE;
  QLineEdit* EditCODEPOSTAL;
  QLineEdit* EditVILLE;
  QComboBox* ComboREMISE;
  QLineEdit* EditVALEUR;
  QSpinBox* EditDESLE;
  QTreeWidget* ListeMembresFamille;
  QPushButton* ButtonNouvelle;
  QPushButton* ButtonEnregistrer;
  QPushButton* ButtonSupprimerFamille;
  QPushButton* ButtonAjouterMembre;
  QPushButton* ButtonRetirerMembre;
  QPushButton* ButtonFermer;
};

class PaymentFollowUpWindow : public QDialog {
 public:
  // `openMember` shows member record RECNO in the main window.
  PaymentFollowUpWindow(std::filesystem::path folder, ui::Dialogs& dialogs, PreviewPaper preview,
                        std::function<void(int32_t)> openMember, QWidget* parent = nullptr);

 private:
  void Reload();
  void FillOwing();
  void FillCheques();
  void FillAids();
  void FillAttestations();
  // The attestations of the checked members: one document in the preview, or one PDF per
  // member in a chosen folder.
  std::vector<club_reports::AttestationFor> CheckedAttestations();
  void PreviewAttestations();
  void SaveAttestations();
  void DepositSlip();
  void MarkRepaid();
  void Export();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  PreviewPaper preview_;
  std::function<void(int32_t)> openMember_;
  club::ClubPayments club_;
  std::vector<club::Cheque> cheques_;
  std::vector<club::PaymentRow> aids_;
  QTabWidget* Onglets;
  QSpinBox* EditSAISON;
  QTreeWidget* ListeDus;
  QLabel* LabelTotalDus;
  QDateEdit* EditJUSQUAU;
  QTreeWidget* ListeCheques;
  QLabel* LabelTotalCheques;
  QPushButton* ButtonBordereau;
  QTreeWidget* ListeAides;
  QPushButton* ButtonRembourse;
  QPushButton* ButtonExporter;
  QTreeWidget* ListeAttestations;
  QPushButton* ButtonApercu;
  QPushButton* ButtonUnParMembre;
};

}  // namespace app

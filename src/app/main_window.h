// The main window: menu bar, toolbar band, the three tab pages, the place of the member grid
// and the status bar. Every menu entry and toolbar icon runs its handler under the error
// handler.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>

class QDialog;
class QMenu;
class QPlainTextEdit;
class QPrinter;

namespace app {
class UserSettings;
}
class QPushButton;
class QTreeWidget;

namespace data {
class DataSource;
}
namespace dbf {
class DbfDataset;
}
namespace members {
class ListCaptions;
class MemberFilters;
class MemberSession;
class MemberViews;
struct BackupOptions;
}
namespace exports {
struct ExportFormat;
}
namespace reports {
class AssociationSheet;
class MemberCard;
}
namespace ui {
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbGrid;
class DbImage;
class DbMemo;
class DbRadioGroup;
}  // namespace ui

class QTimer;

namespace ui {
class Dialogs;
}  // namespace ui

namespace ui {
class ErrorHandler;
}  // namespace ui

namespace app {

class PageControles;
class StatusBar;
class LinkBoxTexts;
struct Windows;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Opens the member table's views for the window being created; a failure it throws ends
  // the creation (and so the start-up).
  using TableOpener = std::function<void(MainWindow&)>;

  struct Options {
    TableOpener openTables;            // none: the window starts without a table
    std::function<double()> clock;     // the status bar's and the seasons' clock; platform::Now by default
    UserSettings* settings = nullptr;  // the last export folder and the printer; none: kept for the run only
  };

  // `windows` is the set this window belongs to; the others are reached through it. `session`
  // holds the member table's views over its data folder and must outlive the window.
  MainWindow(Windows& windows, members::MemberSession& session, ui::Dialogs& dialogs, ui::ErrorHandler& errors,
             Options options);
  ~MainWindow() override;

  Windows& windows() const { return windows_; }
  ui::Dialogs& dialogs() const { return dialogs_; }
  ui::ErrorHandler& errors() const { return errors_; }
  const std::filesystem::path& dataFolder() const;
  // The application's printer, chosen in the printer set-up and used by every report.
  QPrinter& Printer();

  // The member table: both views over the data folder and the data source of every box, from
  // the session; open once OpenTables has succeeded.
  members::MemberViews& Views();
  dbf::DbfDataset& Dbf1();
  dbf::DbfDataset& DbfCopy();
  data::DataSource& DataSource1();
  bool TableOpen() const;
  // The member list's captions, as the filter commands leave them.
  members::ListCaptions& ListCaptions();
  // The filter commands, once the table is open (null before).
  members::MemberFilters* Filters();
  // Opens both views and shows the first member (the window's table opener calls it). An
  // index that another program left behind the records is rebuilt and the status text says
  // so; a damaged one is rebuilt when the user agrees, else the damage is raised.
  void OpenTables();

  // The member sheet as it stands (ANSI, CR LF line breaks).
  const std::string& SheetText() const { return sheet_; }
  // Rebuilds the member sheet from the boxes.
  void RebuildSheet();

  // Menu Fichier.
  void NewMember();
  void EditMember();
  void SaveMemberChanges();
  void CancelMemberChanges();
  void DeleteMember();
  // Brings back the member this window deleted last, until the program ends (the record was
  // only marked); says so when there is none.
  void UndeleteMember();
  void SetUpPrinter();
  void QuitProgram();
  // Menu Edition.
  void CopyMemberSheet();
  void SaveMemberSheetFile();
  // The whole-table commands (main_window_tables.cpp): " Sauvegarder le fichier",
  // " Effacer le fichier", " Rafraîchir la table", " Compter la table", " Copier la table"
  // and the entries of " Convertir la table " and " Exporter la table".
  void BackUpTable();
  void EmptyTable();
  void RefreshTable();
  void CountMembers();
  void CopyTable();
  void ExportTable(const exports::ExportFormat& format);
  // Menu Affichage.
  void GoToFirstMember();
  void GoToPreviousMember();
  void GoToNextMember();
  void GoToLastMember();
  void GoBackFiveMembers();
  void GoForwardFiveMembers();
  void SearchMember();
  // Menus Catégories and Ceintures: one filter entry per category (0 = " Poussins 1") and per
  // belt (0 = " Blanches").
  void FilterByCategory(int category);
  void FilterByBelt(int belt);
  // Menu " Filtrage".
  void FilterBySeason();
  void FilterBySurname();
  void FilterBySex();
  void FilterByNationality();
  void FilterByCity();
  void RemoveFilter();
  // Menu Aide.
  void ShowQuickReference();
  void OpenAssociationWindow();
  // Menu Club: the re-registration into a new season, the club's seasons.
  void OpenNewSeasonWindow();
  void OpenClubSeasons();
  // Menu Club: the current member's grades, an exam's candidates and results, the grade rules
  // (main_window_grades.cpp).
  void OpenMemberGrades();
  void OpenGradeExam();
  void OpenGradeRules();
  // Menu Club: the papers of each season (main_window_documents.cpp): the member's documents,
  // who lacks what, the document rules; the count of incomplete files once the table is open.
  void OpenMemberDocuments();
  void OpenMissingDocuments();
  void OpenDocumentRules();
  void ShowIncompleteFiles();
  // Menu Club: the payments of the member shown, the families, the payments' follow-up
  // (main_window_payments.cpp).
  void OpenPayments();
  void OpenFamilies();
  void OpenPaymentFollowUp();
  // Menu Club: the season's figures with their charts, the annual report of the current
  // season (main_window_statistics.cpp).
  void OpenStatistics();
  void PrintAnnualReport();
  // Menu Club: cards, labels, photo board and attendance sheets of the selection or the member
  // shown; the classes; the check-in window (main_window_attendance.cpp).
  void PrintMemberCards();
  void PrintAddressLabels();
  void PrintPhotoBoard();
  void PrintAttendanceSheet();
  void PrintClubPaper(int paper);
  void OpenClasses();
  void OpenCheckIn();
  // Menu Club: members imported from a file, the members of the main view exported with the
  // columns picked (main_window_exchange.cpp).
  void OpenImportWindow();
  void OpenColumnExport();
  // Menu Club: personal data (main_window_privacy.cpp): the member shown erased for good, the
  // member's own copy of what the club holds, the former members past the keeping time.
  void EraseMemberForGood();
  void ShowMemberCopy();
  void OpenFormerMembers();
  void ShowLinks();
  void ShowAboutBox();
  // Toolbar.
  void NewMemberWithSeason();
  void SaveMemberWithCalculations();
  void DeleteMemberClearingStatus();
  void ResetFilters();
  // Double click in the member grid: that member and its namesakes.
  void ShowNamesakes();
  // Activation of the window.
  void WindowActivated();
  // The calculations run by the toolbar's "Valider".
  void ComputeIdealWeight();
  void ComputeFeeTotal();
  // The photo box's menu.
  void CutPhoto();
  void CopyPhoto();
  void PastePhoto();
  void InsertPhoto();
  void SavePhotoAs();
  void DeletePhoto();
  // The data source reports a change of the member shown or of one of its values.
  void MemberShownChanged();
  // The " Saisons" page's list follows the member shown while the page is up.
  void RefreshSeasonPage();

  // Reports (main_window_reports.cpp). The card of the member shown, its captions from the
  // season and belt boxes; the member list under the filters' captions, after which the
  // window shows the member the list ended on; the two reference sheets; the association
  // sheet of the association window, titled from `seasonYearText`, previewed over `parent`.
  void PrintMemberCard();
  void PrintMemberList();
  void OpenAgeSheet();
  void OpenBeltSheet();
  void PrintAssociationSheet(QWidget* parent, const std::string& seasonYearText);
  // The card as its last run left its captions; null before the first.
  const reports::MemberCard* MemberCard() const { return memberCard_.get(); }

 signals:
  // The user confirmed " Quitter": the program ends.
  void QuitConfirmed();

 protected:
  bool event(QEvent* event) override;
  // The close box: a member with changes not saved is saved, dropped or kept as the user answers.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Components, named as the window's parts refer to them (owned by the window).
  QMenuBar* MainMenu1;
  PageControles* PageControl1;
  QWidget* TabSheet1;  // "Fiches        ": identity and contact boxes
  QWidget* TabSheet2;  // " Dossiers   ": season, measures, fees, category, belt, documents
  QWidget* TabSheet3;  // " Résultats   ": the results memo
  QWidget* TabSheet4;  // " Saisons": the member's seasons in the club register
  QTreeWidget* SeasonGrid;
  QWidget* GridPanel;  // holds the member grid, inset by 4 pixels
  StatusBar* StatusBar1;

  // The member boxes, by field (see the page builders for their places).
  ui::DbEdit *EditNOM, *EditPRENOM, *EditNAISSANCE, *EditADRESSE, *EditCODE, *EditPHONE, *EditFAX, *EditMAIL;
  ui::DbComboBox *DBComboBox1 /*NATION*/, *DBComboBox2 /*PROFESSION*/, *EditVILLE, *DBComboBox4 /*SEXE*/;
  ui::DbMemo* DBMemo2;  // CONTACTS
  ui::DbImage* DBImage1;  // IMAGEKAR
  ui::DbComboBox *EditSAISON, *EditEnfants, *EditADULTES, *EditLICENCE, *EditFORFAIT, *EditPASSEPORT,
      *EditREDUCTION;
  ui::DbEdit *EditTAILLE, *EditIDEAL, *EditACTUEL, *EditTOTAL;
  ui::DbRadioGroup *DBRadioGroup2 /*CATEGORIE*/, *DBRadioGroup4 /*CEINTURES*/;
  ui::DbCheckBox *DBCheckBox1, *DBCheckBox2, *DBCheckBox3, *DBCheckBox4, *DBCheckBox5;
  ui::DbMemo* DBMemo1;  // RESULTATS
  // Hidden boxes (outside the client area) that show a field's text for the sheet and reports.
  ui::DbEdit *EditPHOTOS, *EditCERTIFICAT, *EditPARENTAL, *EditCOMPETITION, *EditMUTUELLE, *EditCATEGORIE,
      *EditCEINTURES;
  ui::DbGrid* DBGrid1;
  QPlainTextEdit* RichEdit1;  // holds the member sheet, never shown
  // The two calculations, as commands with no visible button.
  QPushButton *ButtonPOIDS, *ButtonCOTISATION;
  // The photo box's context menu.
  QMenu* PopupMenu2;

  // The one binding of the window's boxes to their fields, in binding order. BindBoxes binds
  // every row; FormBoxes hands the member modules and the filter commands the text boxes among
  // them (a field's check box or radio group also has a hidden text box).
  using BoxOf = std::variant<ui::DbEdit* MainWindow::*, ui::DbComboBox* MainWindow::*, ui::DbMemo* MainWindow::*,
                             ui::DbImage* MainWindow::*, ui::DbCheckBox* MainWindow::*,
                             ui::DbRadioGroup* MainWindow::*>;
  struct BoxBinding {
    const char* field;
    BoxOf box;
  };
  static std::span<const BoxBinding> BoxBindings();
  // The text boxes by field name, as the member modules and the filter commands read and fill them.
  LinkBoxTexts FormBoxes();
  void OpenTrustedViews();
  void BuildMenus();
  void BuildToolbar();
  void BuildPages();
  void BuildFiches();
  void BuildDossiers();
  void BuildResultats();
  void BuildGrid();
  void BuildHiddenBoxes();
  void BuildPhotoMenu();
  void BindBoxes();
  // This year, by the window's clock.
  int CurrentYear() const;
  bool IsMenuKey(const QKeySequence& key) const;
  bool LeaveEditBeforeGridMove(QEvent* event);
  // F10 and Alt with a menu's initial open that menu from the keyboard; true when the key was
  // used up (a menu opened, or an Alt+letter that opens none and must not be typed).
  bool OpenMenuFromKey(QObject* watched, QEvent* event);
  // The town and profession boxes, as they get the focus, propose what the table holds.
  void OfferStoredTexts(QObject* watched);
  // Command helpers of the member form.
  void ShowFichesForNew();
  // Before the program ends: changes of the member shown not saved yet are saved (as a move
  // to another member would save them), dropped or kept on screen, as the user answers. True
  // when the program may end.
  bool SettlePendingChanges();
  // Around the grade windows (main_window_grades.cpp): the record shown saved or dropped and
  // its edit let go (false when the user keeps editing), then shown again.
  bool LetGoOfTheRecordShown();
  // The backup set written as an encrypted archive into `folder`, the passphrase asked.
  bool BackUpEncrypted(const std::filesystem::path& folder, const members::BackupOptions& options);
  void ShowTheRecordAgain(bool changed);
  // A member a Club window names (a double click) shown here, what was typed saved or dropped first.
  void GoToMember(int32_t recNo);
  // The backup command; true when a backup was written.
  bool BackUp();
  void Validate(bool compute);
  void Delete();
  void Move(int distance);
  void QueueAutoEdit();
  // Refreshes grid and boxes when another program changed the table, unless the user has
  // begun changing the member shown (or a new one is pending).
  void ShowOtherWorkstationsChanges();
  void OpenFilterWindow(QDialog* window, bool keepMember = false);
  // Runs `command` with no automatic edit asked for while it re-reads the views.
  void WithoutAutoEdit(const std::function<void()>& command);
  // Runs a filter command without automatic edit; the grid then shows the first member of the
  // new selection at its top, selected, or with `keepMember` the member the command ended on
  // (the search).
  void RunFilter(const std::function<void()>& command, bool keepMember = false);

  Windows& windows_;
  members::MemberSession& session_;
  ui::Dialogs& dialogs_;
  ui::ErrorHandler& errors_;
  Options options_;
  std::unique_ptr<QPrinter> printer_;
  std::string sheet_;
  bool autoEditQueued_ = false;
  bool autoEditPaused_ = false;
  QTimer* watchTimer_ = nullptr;
  // The card and the association sheet keep their captions from one run to the next.
  std::unique_ptr<reports::MemberCard> memberCard_;
  std::unique_ptr<reports::AssociationSheet> associationSheet_;
  // The export component of the table commands, made on first use (it goes before the views
  // it reads), and the folder the save dialog of the next export starts in (the data folder
  // until one was chosen).
  struct TableExporter;
  TableExporter& Exporter();
  std::shared_ptr<TableExporter> exporter_;
  std::filesystem::path exportFolder_;
  // The physical number of the member deleted last from this window; -1 when none.
  int32_t lastDeleted_ = -1;
};

// The table opener of the program: opens the member table of the window's data folder.
void OpenMemberTables(MainWindow& form);

// The widget that owns a key in the main window, before the menu: set this property to true
// on a box whose own keys take precedence while it has the focus (the photo box's menu).
inline constexpr const char* kOwnsItsKeys = "tatamixOwnsItsKeys";

}  // namespace app

// The main window's frame: the tables of its menus, the photo box's menu and the toolbar, and
// the keys. The member boxes and commands are in main_window_pages.cpp and
// main_window_members.cpp, the filters in main_window_filters.cpp.
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "app/app_messages.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "app/about_box.h"
#include "app/user_settings.h"
#include "app/gradient_panel.h"
#include "app/quick_reference_window.h"
#include "app/season_windows.h"
#include "club/attendance_texts.h"
#include "club/grade_texts.h"
#include "club/import_texts.h"
#include "club/club_texts.h"
#include "club/documents_texts.h"
#include "club/payment_texts.h"
#include "club/privacy_texts.h"
#include "club/statistics_texts.h"
#include "app/links_window.h"
#include "app/page_controles.h"
#include "app/pictures.h"
#include "app/status_bar.h"
#include "app/toolbar_icon.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_image.h"
#include "ui/text_box_keys.h"
#include "app/windows.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_session.h"
#include "members/member_views.h"
#include "exports/export_formats.h"
#include "members/table_commands.h"
#include "reports/association_sheet.h"
#include "reports/member_card.h"

namespace app {
namespace {

using pictures::Glyph;

// Sizes in pixels of the fixed client area. The pages and the grid panel start at 66, below the 61
// of the toolbar, and end at 66 + 453 = 519, while the status bar starts at 546 - 20 = 526. A
// change to one of these heights has to keep that order.
constexpr int kClientWidth = 792;
constexpr int kClientHeight = 546;
constexpr int kToolbarHeight = 61;
constexpr int kStatusHeight = 20;

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QFont MenuFont() {
  QFont font(QStringLiteral("Tahoma"), 8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

using Command = void (*)(MainWindow&);

// Turns a member function into a plain function of type Command. The method is a template
// argument, so the tables hold bare function pointers with nothing captured.
template <void (MainWindow::*command)()>
void Run(MainWindow& window) {
  (window.*command)();
}
// The same for a filter with a number: Category<3> is a function that calls FilterByCategory(3).
template <int category>
void Category(MainWindow& window) {
  window.FilterByCategory(category);
}
template <int belt>
void Belt(MainWindow& window) {
  window.FilterByBelt(belt);
}

// One line of a menu table. kExportEntries stands for the entries of the export formats whose
// menu is `exports`, in the last kSubMenu above it.
enum class Row { kMenu, kSubMenu, kEntry, kSeparator, kExportEntries };

// One row of kMainMenu or kPhotoMenu. The defaults let the helpers below name just the fields
// their kind uses, and their designated initialisers must follow the order of the fields here.
struct MenuRow {
  Row kind;
  const char* name = "";     // objectName
  const char* caption = "";  // UTF-8, blanks included
  QKeySequence key{};
  Glyph glyph = Glyph::Bullet;
  // Set for kEntry rows; the other kinds leave it null and it is not called for them.
  Command command = nullptr;
  exports::ExportMenu exports = exports::ExportMenu::kNone;
};

MenuRow Menu(const char* name, const char* caption) {
  return {.kind = Row::kMenu, .name = name, .caption = caption};
}
MenuRow SubMenu(const char* name, const char* caption, Glyph glyph) {
  return {.kind = Row::kSubMenu, .name = name, .caption = caption, .glyph = glyph};
}
MenuRow Entry(const char* name, const char* caption, QKeySequence key, Glyph glyph, Command command) {
  return {.kind = Row::kEntry, .name = name, .caption = caption, .key = key, .glyph = glyph, .command = command};
}
MenuRow Separator() {
  return {.kind = Row::kSeparator};
}
// A single row that BuildMenus expands into one action per matching export format, all with this
// glyph.
MenuRow ExportEntries(exports::ExportMenu menu) {
  return {.kind = Row::kExportEntries, .glyph = Glyph::Table, .exports = menu};
}

// Defined above the tables because objects in one source file are initialised from top to bottom,
// and the tables copy it.
const QKeySequence kNoKey;
QKeySequence Ctrl(Qt::Key key) {
  return QKeySequence(Qt::CTRL | key);
}

// The order of the rows carries the structure: BuildMenus puts a row into the latest Menu above
// it, so moving an entry past a Menu row moves it to another menu. The table has to begin with a
// Menu row, and an ExportEntries row needs a SubMenu before it, since the menu pointers start out
// null. Two actions with the same window-wide key would be ambiguous to Qt, and neither would run.
const MenuRow kMainMenu[] = {
    Menu("Fichier1", "Fichier"),
    Entry("Nouveau1", " Nouveau", Ctrl(Qt::Key_N), Glyph::New, Run<&MainWindow::NewMember>),
    Entry("Modifierlafiche1", " Modifier la fiche              ", Ctrl(Qt::Key_M), Glyph::Modify,
          Run<&MainWindow::EditMember>),
    Entry("Validerlesmodifications1", " Valider les modifications  ", Ctrl(Qt::Key_E), Glyph::Validate,
          Run<&MainWindow::SaveMemberChanges>),
    Entry("Annulerlesmodifications1", " Annuler les modifications", Ctrl(Qt::Key_Z), Glyph::Cancel,
          Run<&MainWindow::CancelMemberChanges>),
    Entry("Supprimerlafiche1", " Supprimer la fiche", Ctrl(Qt::Key_S), Glyph::Delete, Run<&MainWindow::DeleteMember>),
    Entry("Recupererlafiche1", " Récupérer la fiche", kNoKey, Glyph::Reset, Run<&MainWindow::UndeleteMember>),
    Separator(),
    Entry("Sauvegarderlefichier1", " Sauvegarder le fichier", Ctrl(Qt::Key_D), Glyph::Save,
          Run<&MainWindow::BackUpTable>),
    Separator(),
    Entry("MenuItem5", " Configurer l' impression        ", kNoKey, Glyph::Print, Run<&MainWindow::SetUpPrinter>),
    Entry("Aperuavantimpression1", " Imprimer la fiche   ", kNoKey, Glyph::Print, Run<&MainWindow::PrintMemberCard>),
    Entry("Imprimerlaliste1", " Imprimer la liste", kNoKey, Glyph::Print, Run<&MainWindow::PrintMemberList>),
    Separator(),
    Entry("Quitter1", " Quitter", QKeySequence(Qt::ALT | Qt::Key_X), Glyph::Quit, Run<&MainWindow::QuitProgram>),

    Menu("Edition1", "Edition"),
    Entry("Copierlafiche1", " Copier la fiche", Ctrl(Qt::Key_C), Glyph::Copy, Run<&MainWindow::CopyMemberSheet>),
    Entry("Enregistrerlafiche1", " Enregistrer la fiche", Ctrl(Qt::Key_F), Glyph::Save,
          Run<&MainWindow::SaveMemberSheetFile>),
    Separator(),
    Entry("Copierlatable1", " Copier la table", Ctrl(Qt::Key_T), Glyph::Copy, Run<&MainWindow::CopyTable>),
    Entry("Rafrachirlatable1", " Rafraîchir la table", Ctrl(Qt::Key_R), Glyph::Reset, Run<&MainWindow::RefreshTable>),
    Entry("Compterlatable1", " Compter la table", Ctrl(Qt::Key_P), Glyph::Table, Run<&MainWindow::CountMembers>),
    Separator(),
    SubMenu("Convertirlatable1", " Convertir la table ", Glyph::Table),
    ExportEntries(exports::ExportMenu::kConvert),
    SubMenu("Exporterlatable1", " Exporter la table", Glyph::Table),
    ExportEntries(exports::ExportMenu::kExport),
    Separator(),
    // Shows Ctrl+F without owning it: Ctrl+F belongs to " Enregistrer la fiche", which comes
    // first, so this entry is reached by mouse or menu navigation only.
    Entry("Effacerlefichier1", " Effacer le fichier         \tCtrl+F", kNoKey, Glyph::Delete,
          Run<&MainWindow::EmptyTable>),

    Menu("Affichage1", "Affichage"),
    Entry("Premier1", " Premier", QKeySequence(Qt::Key_F1), Glyph::Bullet, Run<&MainWindow::GoToFirstMember>),
    Entry("Precedent1", " Précédent", QKeySequence(Qt::Key_F2), Glyph::Bullet, Run<&MainWindow::GoToPreviousMember>),
    Entry("Suivant1", " Suivant", QKeySequence(Qt::Key_F3), Glyph::Bullet, Run<&MainWindow::GoToNextMember>),
    Entry("Dernier1", " Dernier", QKeySequence(Qt::Key_F4), Glyph::Bullet, Run<&MainWindow::GoToLastMember>),
    Separator(),
    Entry("Reculer1", " Reculer", QKeySequence(Qt::SHIFT | Qt::Key_F2), Glyph::Bullet,
          Run<&MainWindow::GoBackFiveMembers>),
    Entry("Avancer1", " Avancer  ", QKeySequence(Qt::SHIFT | Qt::Key_F3), Glyph::Bullet,
          Run<&MainWindow::GoForwardFiveMembers>),
    Separator(),
    Entry("Rechercherunefiche1", " Rechercher une fiche          ", kNoKey, Glyph::Find, Run<&MainWindow::SearchMember>),

    // The filters number the categories and belts in menu order.
    Menu("Categories1", "Catégories"),
    Entry("Poussins1", " Poussins 1", kNoKey, Glyph::Filter, Category<0>),
    Entry("Poussins2", " Poussins 2", kNoKey, Glyph::Filter, Category<1>),
    Entry("Pupilles", " Pupilles", kNoKey, Glyph::Filter, Category<2>),
    Entry("Benjamins", " Benjamins", kNoKey, Glyph::Filter, Category<3>),
    Entry("Minimes", " Minimes", kNoKey, Glyph::Filter, Category<4>),
    Entry("Cadets", " Cadets", kNoKey, Glyph::Filter, Category<5>),
    Entry("Juniors", " Juniors", kNoKey, Glyph::Filter, Category<6>),
    Entry("Seniors", " Séniors", kNoKey, Glyph::Filter, Category<7>),
    Entry("Veterans", " Vétérans", kNoKey, Glyph::Filter, Category<8>),
    Separator(),
    Entry("Rafrachirlaliste1", " Catégories d' âge        ", kNoKey, Glyph::Print, Run<&MainWindow::OpenAgeSheet>),

    Menu("Ceintures1", "Ceintures"),
    Entry("Blanches", " Blanches", kNoKey, Glyph::Filter, Belt<0>),
    Entry("Blanchesjaunes", " Blanches jaunes ", kNoKey, Glyph::Filter, Belt<1>),
    Entry("Jaunes", " Jaunes", kNoKey, Glyph::Filter, Belt<2>),
    Entry("Jaunesoranges", " Jaunes oranges", kNoKey, Glyph::Filter, Belt<3>),
    Entry("Oranges", " Oranges", kNoKey, Glyph::Filter, Belt<4>),
    Entry("Orangesvertes", " Oranges vertes", kNoKey, Glyph::Filter, Belt<5>),
    Entry("Vertes", " Vertes", kNoKey, Glyph::Filter, Belt<6>),
    Entry("Vertesbleues", " Vertes bleues", kNoKey, Glyph::Filter, Belt<7>),
    Entry("Bleues", " Bleues", kNoKey, Glyph::Filter, Belt<8>),
    Entry("Marrons", " Marrons", kNoKey, Glyph::Filter, Belt<9>),
    Entry("Noires", " Noires", kNoKey, Glyph::Filter, Belt<10>),
    Separator(),
    Entry("Rinitialiserlatable1", " Ceintures de karaté      ", kNoKey, Glyph::Print, Run<&MainWindow::OpenBeltSheet>),

    Menu("Filtrage1", " Filtrage"),
    Entry("Annee1", "Année", kNoKey, Glyph::Filter, Run<&MainWindow::FilterBySeason>),
    Entry("Nom1", " Nom", kNoKey, Glyph::Filter, Run<&MainWindow::FilterBySurname>),
    Entry("Sexe1", " Sexe", kNoKey, Glyph::Filter, Run<&MainWindow::FilterBySex>),
    Entry("Nationalite1", " Nationalité   ", kNoKey, Glyph::Filter, Run<&MainWindow::FilterByNationality>),
    Entry("Ville1", " Ville", kNoKey, Glyph::Filter, Run<&MainWindow::FilterByCity>),
    Separator(),
    Entry("Supprimerlefiltre1", " Supprimer le filtre       ", kNoKey, Glyph::Reset, Run<&MainWindow::RemoveFilter>),

    Menu("Aide1", "Aide"),
    Entry("Index1", " Index", kNoKey, Glyph::Help, Run<&MainWindow::ShowQuickReference>),
    Entry("Interface1", " Association  ", kNoKey, Glyph::Table, Run<&MainWindow::OpenAssociationWindow>),
    Entry("Internet1", " Internet", kNoKey, Glyph::Globe, Run<&MainWindow::ShowLinks>),
    Separator(),
    Entry("Apropos1", " A propos              ", kNoKey, Glyph::Help, Run<&MainWindow::ShowAboutBox>),

    Menu("Club1", club::texts::kClubMenu),
    Entry("Nouvellesaison1", club::texts::kNewSeasonEntry, kNoKey, Glyph::New, Run<&MainWindow::OpenNewSeasonWindow>),
    Entry("Saisonsduclub1", club::texts::kClubSeasonsEntry, kNoKey, Glyph::Table, Run<&MainWindow::OpenClubSeasons>),
    Separator(),
    Entry("Gradesadherent1", club::grade_texts::kMemberGradesEntry, kNoKey, Glyph::Modify, Run<&MainWindow::OpenMemberGrades>),
    Entry("Passagesdegrade1", club::grade_texts::kExamEntry, kNoKey, Glyph::Table, Run<&MainWindow::OpenGradeExam>),
    Entry("Reglesdesgrades1", club::grade_texts::kRulesEntry, kNoKey, Glyph::Table, Run<&MainWindow::OpenGradeRules>),
    Separator(),
    Entry("Piecesdumembre1", club::texts::kMemberDocumentsEntry, kNoKey, Glyph::Table,
          Run<&MainWindow::OpenMemberDocuments>),
    Entry("Piecesmanquantes1", club::texts::kMissingDocumentsEntry, kNoKey, Glyph::Find,
          Run<&MainWindow::OpenMissingDocuments>),
    Entry("Reglesdesdocuments1", club::texts::kDocumentRulesEntry, kNoKey, Glyph::Table,
          Run<&MainWindow::OpenDocumentRules>),
    Separator(),
    Entry("Reglements1", club::payment_texts::kPaymentsEntry, kNoKey, Glyph::Table, Run<&MainWindow::OpenPayments>),
    Entry("Familles1", club::payment_texts::kFamiliesEntry, kNoKey, Glyph::Table, Run<&MainWindow::OpenFamilies>),
    Entry("Suividesreglements1", club::payment_texts::kFollowUpEntry, kNoKey, Glyph::Table,
          Run<&MainWindow::OpenPaymentFollowUp>),
    Separator(),
    Entry("Cartesdemembre1", club::attendance_texts::kCardsEntry, kNoKey, Glyph::Print,
          Run<&MainWindow::PrintMemberCards>),
    Entry("Etiquettes1", club::attendance_texts::kLabelsEntry, kNoKey, Glyph::Print,
          Run<&MainWindow::PrintAddressLabels>),
    Entry("Trombinoscope1", club::attendance_texts::kPhotoBoardEntry, kNoKey, Glyph::Print,
          Run<&MainWindow::PrintPhotoBoard>),
    Entry("Cours1", club::attendance_texts::kClassesEntry, kNoKey, Glyph::Table, Run<&MainWindow::OpenClasses>),
    Entry("Feuilledepresence1", club::attendance_texts::kAttendanceSheetEntry, kNoKey, Glyph::Print,
          Run<&MainWindow::PrintAttendanceSheet>),
    Entry("Pointage1", club::attendance_texts::kCheckInEntry, kNoKey, Glyph::Validate, Run<&MainWindow::OpenCheckIn>),
    Separator(),
    Entry("Statistiques1", club::stats_texts::kStatisticsEntry, kNoKey, Glyph::Table, Run<&MainWindow::OpenStatistics>),
    Entry("Rapportannuel1", club::stats_texts::kAnnualReportEntry, kNoKey, Glyph::Print,
          Run<&MainWindow::PrintAnnualReport>),
    Separator(),
    Entry("Importerdesadherents1", club::import_texts::kMenuEntry, kNoKey, Glyph::New, Run<&MainWindow::OpenImportWindow>),
    Entry("Exporterselection1", club::import_texts::kExportEntry, kNoKey, Glyph::Table, Run<&MainWindow::OpenColumnExport>),
    Separator(),
    Entry("Effacerdefinitivement1", club::privacy_texts::kEraseEntry, kNoKey, Glyph::Delete,
          Run<&MainWindow::EraseMemberForGood>),
    Entry("Donneesadherent1", club::privacy_texts::kSubjectAccessEntry, kNoKey, Glyph::Print,
          Run<&MainWindow::ShowMemberCopy>),
    Entry("Anciensadherents1", club::privacy_texts::kFormerMembersEntry, kNoKey, Glyph::Table,
          Run<&MainWindow::OpenFormerMembers>),
};

// The photo box's menu; its keys act while the photo box has the focus, before the main menu's.
const MenuRow kPhotoMenu[] = {
    Entry("Couper1", " Couper", Ctrl(Qt::Key_X), Glyph::Delete, Run<&MainWindow::CutPhoto>),
    Entry("Copier1", " Copier", Ctrl(Qt::Key_C), Glyph::Copy, Run<&MainWindow::CopyPhoto>),
    Entry("Coller1", " Coller", Ctrl(Qt::Key_V), Glyph::Table, Run<&MainWindow::PastePhoto>),
    Separator(),
    Entry("Annuler1", " Annuler", Ctrl(Qt::Key_Z), Glyph::Cancel, Run<&MainWindow::CancelMemberChanges>),
    Separator(),
    Entry("Inserer1", " Insérer", QKeySequence(Qt::ALT | Qt::Key_O), Glyph::New, Run<&MainWindow::InsertPhoto>),
    Entry("Exporter1", " Exporter           ", QKeySequence(Qt::ALT | Qt::Key_E), Glyph::Save,
          Run<&MainWindow::SavePhotoAs>),
    Entry("Supprimer1", " Supprimer", QKeySequence(Qt::ALT | Qt::Key_S), Glyph::Delete, Run<&MainWindow::DeletePhoto>),
    Separator(),
    Entry("Imprimer1", " Imprimer", kNoKey, Glyph::Print, Run<&MainWindow::PrintMemberCard>),
};

struct Tool {
  const char* name;
  const char* caption;
  Glyph glyph;
  Command command;
};

// The buttons from left to right. Three of them run other methods than the menu entries of like
// name: Nouveau runs NewMemberWithSeason and not NewMember, Valider SaveMemberWithCalculations and
// not SaveMemberChanges, Supprimer DeleteMemberClearingStatus and not DeleteMember. A change to a
// menu command therefore does not by itself reach the toolbar.
const Tool kToolbar[] = {
    {"ToolNouveau", "Nouveau", Glyph::New, Run<&MainWindow::NewMemberWithSeason>},
    {"ToolModifier", "Modifier", Glyph::Modify, Run<&MainWindow::EditMember>},
    {"ToolValider", "Valider", Glyph::Validate, Run<&MainWindow::SaveMemberWithCalculations>},
    {"ToolAnnuler", "Annuler", Glyph::Cancel, Run<&MainWindow::CancelMemberChanges>},
    {"ToolSupprimer", "Supprimer", Glyph::Delete, Run<&MainWindow::DeleteMemberClearingStatus>},
    {"ToolImprimer", "Imprimer", Glyph::Print, Run<&MainWindow::PrintMemberCard>},
    {"ToolCopier", "Copier", Glyph::Copy, Run<&MainWindow::CopyMemberSheet>},
    {"ToolInitialiser", "Initialiser", Glyph::Reset, Run<&MainWindow::ResetFilters>},
    {"ToolQuitter", "Quitter", Glyph::Quit, Run<&MainWindow::QuitProgram>},
};

// Runs `command` on `window` under the window's error handler.
void RunReported(MainWindow& window, Command command) {
  // Menu entries and toolbar buttons both come through here, so that an exception from a command
  // ends in the error handler and does not run into Qt's event loop.
  window.errors().Run(&window, [&window, command] { command(window); });
}

QMenu* NewMenu(QMenu* menu, const MenuRow& row) {
  menu->setObjectName(QString::fromLatin1(row.name));
  menu->setFont(MenuFont());
  return menu;
}

// Serves the main menu and the photo menu. The shortcut gets Qt's default context, the whole
// window; BuildPhotoMenu narrows it afterwards for its own actions.
QAction* AddEntry(MainWindow& window, QMenu* menu, const MenuRow& row) {
  QAction* action = menu->addAction(QIcon(pictures::Icon(row.glyph, 16)), Text(row.caption));
  action->setObjectName(QString::fromLatin1(row.name));
  action->setShortcut(row.key);
  const Command command = row.command;
  // The command is copied into the slot, so the slot does not refer to the row. The window is the
  // receiver, which ends the connection when the window goes.
  QObject::connect(action, &QAction::triggered, &window, [&window, command] { RunReported(window, command); });
  return action;
}

}  // namespace

// The order of the steps matters. The menus, toolbar and pages are built before the application
// filter and the bindings that use their widgets, and the tables are opened last, so that the
// first record finds its boxes bound and OnDataChange set.
MainWindow::MainWindow(Windows& windows, members::MemberSession& session, ui::Dialogs& dialogs, ui::ErrorHandler& errors,
                       Options options)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      windows_(windows),
      session_(session),
      dialogs_(dialogs),
      errors_(errors),
      options_(std::move(options)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(messages::kMainCaption));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  // Ties the window to the size its layout asks for, so the user cannot resize it around the fixed
  // client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  BuildMenus();
  BuildToolbar();
  BuildPages();

  StatusBar1 = new StatusBar(client, options_.clock);
  StatusBar1->setGeometry(0, kClientHeight - kStatusHeight, kClientWidth, kStatusHeight);

  adjustSize();
  // Subtracting the window's own centre from the screen's gives the top left corner that centres
  // it. Without a primary screen the window stays where the system puts it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  // A filter on the application sees the events of other windows and of objects that are no
  // widgets too, so eventFilter has to sort them out. It compares with DBGrid1 first, which is why
  // it is installed after BuildPages.
  qApp->installEventFilter(this);

  BindBoxes();
  DataSource1().OnDataChange = [this](data::DataSource&, data::Field*) { MemberShownChanged(); };
  connect(EditNOM, &QLineEdit::textChanged, this, &MainWindow::QueueAutoEdit);
  connect(EditTOTAL, &QLineEdit::textChanged, this, &MainWindow::QueueAutoEdit);
  DBGrid1->setFocus();

  // Creating the window opens the member table (and moves to its first record).
  if (options_.openTables) options_.openTables(*this);
}

MainWindow::~MainWindow() {
  // Taken off first: the events sent while the widgets are being destroyed would otherwise still
  // reach eventFilter, which uses those widgets.
  qApp->removeEventFilter(this);
  // The session's views outlive the window: they must not call back into it.
  DataSource1().OnDataChange = nullptr;
  // Deletes the boxes now, while the members of this class still exist. Left to the base class,
  // they would go after those members were destroyed.
  delete takeCentralWidget();
}

// Makes the printer at the first call and hands out the same object from then on, so a choice made
// in SetUpPrinter holds for later prints of this run.
QPrinter& MainWindow::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The reports are laid out on A4 portrait; the printer set-up may choose otherwise.
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                        QPageLayout::Millimeter));
    // The printer chosen in an earlier run, while it is still there.
    const QString kept = options_.settings ? options_.settings->PrinterName() : QString();
    // A remembered name that is no longer among the installed printers is passed over, and the
    // default printer stays.
    if (!kept.isEmpty() && QPrinterInfo::availablePrinterNames().contains(kept)) printer_->setPrinterName(kept);
  }
  return *printer_;
}

// Builds the menu bar in one pass over kMainMenu. `menu` and `subMenu` remember where the
// following rows belong; entries go into `menu` even after a submenu, because just the export
// entries use `subMenu`.
void MainWindow::BuildMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  MainMenu1->setFont(MenuFont());
  QMenu* menu = nullptr;
  QMenu* subMenu = nullptr;
  for (const MenuRow& row : kMainMenu) {
    switch (row.kind) {
      case Row::kMenu: menu = NewMenu(MainMenu1->addMenu(Text(row.caption)), row); break;
      case Row::kSubMenu:
        subMenu = NewMenu(menu->addMenu(QIcon(pictures::Icon(row.glyph, 16)), Text(row.caption)), row);
        break;
      case Row::kEntry: AddEntry(*this, menu, row); break;
      case Row::kSeparator: menu->addSeparator(); break;
      case Row::kExportEntries:
        for (const exports::ExportFormat& format : exports::ExportFormats()) {
          // The formats come in one list for both submenus, so each export row picks those that
          // carry its own menu value.
          if (format.menu != row.exports) continue;
          QAction* action = subMenu->addAction(QIcon(pictures::Icon(row.glyph, 16)), Text(format.menuCaption));
          action->setObjectName(QString::fromLatin1(format.menuName));
          action->setShortcut(QKeySequence(QString::fromLatin1(format.menuKey)));
          // The slot keeps a reference to the format, so the elements of the list must live as
          // long as the action.
          connect(action, &QAction::triggered, this,
                  [this, &format] { errors().Run(this, [this, &format] { ExportTable(format); }); });
        }
        break;
    }
  }
}

// Builds the photo box's menu. DBImage1 must exist already, which is why BuildPages calls this
// last.
void MainWindow::BuildPhotoMenu() {
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  PopupMenu2->setFont(MenuFont());
  for (const MenuRow& row : kPhotoMenu) {
    // The table holds entries and separators; a row of another kind would be added here as an
    // entry.
    if (row.kind == Row::kSeparator) {
      PopupMenu2->addSeparator();
      continue;
    }
    QAction* action = AddEntry(*this, PopupMenu2, row);
    // Several keys are also the main menu's: Ctrl+C is " Copier" here and " Copier la fiche"
    // there. Limited to the widget, the photo's action does not answer while another box has the
    // focus, and the two do not clash.
    action->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut works through the widget the action is added to; being in the popup menu
    // alone would not make the keys act in the photo box.
    DBImage1->addAction(action);
  }
  // Tells eventFilter to leave the photo box's keys alone. Otherwise it would keep the box from
  // seeing the ShortcutOverride event for keys such as Ctrl+C.
  DBImage1->setProperty(kOwnsItsKeys, true);
  DBImage1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBImage1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2->popup(DBImage1->mapToGlobal(at)); });
}

// Places one button per kToolbar row on the gradient band, then gives them all a common font.
void MainWindow::BuildToolbar() {
  auto* band = new GradientPanel(Qt::white, pictures::kToolbarRed, Qt::Horizontal, centralWidget());
  band->setObjectName(QStringLiteral("GradientPanel1"));
  band->setGeometry(0, 0, kClientWidth, kToolbarHeight);
  QStringList captions;
  std::vector<ToolbarIcon*> icons;
  for (const Tool& tool : kToolbar) {
    // The icons stand 48 pixels apart from x = 16: the second at 64, the ninth at 16 + 48 * 8 =
    // 400.
    const int iconLeft = 16 + 48 * static_cast<int>(icons.size());
    auto* button = new ToolbarIcon(Text(tool.caption), pictures::Icon(tool.glyph, 32), Qt::black, band);
    button->setObjectName(QString::fromLatin1(tool.name));
    // Moves the button left by half of what its width has beyond 32, so that its middle lies over
    // the middle of the 32 pixel slot, at iconLeft + 16.
    button->move(iconLeft - (ToolbarIcon::kWidth - 32) / 2, 7 - 1);
    // The command is copied from the row, and clicks take the same path through RunReported as the
    // menu entries.
    button->onClick = [this, command = tool.command] { RunReported(*this, command); };
    icons.push_back(button);
    captions << Text(tool.caption);
  }
  // One size for every caption, small enough that the widest leaves a gap to its neighbours.
  const QFont font = ToolbarIcon::FittingFont(captions, band->font(), 48 - 4);
  // Done after the loop because the fitting size depends on all the captions together.
  for (ToolbarIcon* icon : icons) icon->setFont(font);
}

// Creates the four tab pages and the grid panel, then lets the Build methods fill them.
// Coordinates are those of the client area, or of the page for SeasonGrid.
void MainWindow::BuildPages() {
  PageControl1 = new PageControles(centralWidget());
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(8, 66, 470, 453);
  TabSheet1 = PageControl1->AddPage("TabSheet1", Text("Fiches        "));
  TabSheet2 = PageControl1->AddPage("TabSheet2", Text(" Dossiers   "));
  TabSheet3 = PageControl1->AddPage("TabSheet3", Text(" Résultats   "));
  TabSheet4 = PageControl1->AddPage("TabSheet4", Text(club::texts::kSeasonsPage));
  SeasonGrid = NewSeasonHistoryList(TabSheet4);
  SeasonGrid->setGeometry(8, 8, 448, 408);
  // Connected once the four pages are there, because a tab widget also signals when its first page
  // becomes the current one. The seasons are thus read when the user turns to a page.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RefreshSeasonPage(); });

  auto* gridPanel = new QFrame(centralWidget());
  gridPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  GridPanel = gridPanel;
  GridPanel->setObjectName(QStringLiteral("GridPanel"));
  GridPanel->setGeometry(484, 66, 300, 453);

  BuildFiches();
  BuildDossiers();
  BuildResultats();
  BuildGrid();
  BuildHiddenBoxes();
  BuildPhotoMenu();
}

// Looks through all the actions below the window, the export entries and the photo menu included.
// Ctrl+V is thus found even in an edit box, though only the photo menu has it; Qt then finds no
// shortcut that applies outside the photo box and sends the box an ordinary key press, so pasting
// still works.
bool MainWindow::IsMenuKey(const QKeySequence& key) const {
  // Many entries have an empty shortcut, and an empty key would match the first of them.
  if (key.isEmpty()) return false;
  const QList<QAction*> actions = findChildren<QAction*>();
  for (const QAction* action : actions)
    if (action->shortcut() == key) return true;
  return false;
}

bool MainWindow::event(QEvent* event) {
  // Goes through the error handler because an exception must not leave a Qt event handler. The
  // event is passed on to the base class in either case.
  if (event->type() == QEvent::WindowActivate) errors_.Run(this, [this] { WindowActivated(); });
  return QMainWindow::event(event);
}

// Receives the events of the whole application; true means that the target does not get the event.
// The grid check stands first, since a key or click must settle the record being edited before the
// grid acts on it.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // An item view gets its mouse events on the viewport but its keys on the view itself, so both
  // are watched.
  if ((watched == DBGrid1 || watched == DBGrid1->viewport()) && LeaveEditBeforeGridMove(event)) return true;
  if (event->type() == QEvent::KeyPress && OpenMenuFromKey(watched, event)) return true;
  // Only refreshes the completions; the focus event itself goes on to the box.
  if (event->type() == QEvent::FocusIn) OfferStoredTexts(watched);
  // The menu's keys come before the boxes' own (Ctrl+C in an edit box runs the menu command),
  // except in a box that claims its keys.
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Leaves out objects that are no widgets, and the boxes of dialogs, which keep their own keys.
  if (widget == nullptr || widget == this || widget->window() != this) return false;
  // Climbs through the parents because the focus may be in an inner widget of the box that carries
  // the property.
  for (QWidget* w = widget; w != nullptr && w != this; w = w->parentWidget())
    if (w->property(kOwnsItsKeys).toBool()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+Z undoes a box's typing first; with nothing left to undo it cancels the member.
  if (ui::UndoesTyping(*widget, *key)) return false;
  if (!IsMenuKey(QKeySequence(key->keyCombination()))) return false;
  // Qt sends ShortcutOverride to ask whether the focused widget wants the key for itself. Ignoring
  // the event says no, and returning true keeps the box from answering yes, so the key goes on to
  // the shortcuts.
  event->ignore();
  return true;
}

// Fills the completions of the town and profession boxes when one of them gets the focus; for
// other objects it does nothing.
void MainWindow::OfferStoredTexts(QObject* watched) {
  if (!TableOpen()) return;
  const std::pair<ui::DbComboBox*, const char*> boxes[] = {{EditVILLE, "VILLE"}, {DBComboBox2, "PROFESSION"}};
  for (const auto& [box, field] : boxes) {
    // In an editable combo box the focus event may come to the inner line edit, so either object
    // counts as the box.
    if (watched != box && watched != box->lineEdit()) continue;
    // Read again at each visit: the other workstations add towns and professions too.
    errors_.Run(this, [this, box = box, field = field] { box->SetCompletions(members::StoredTexts(dataFolder(), field)); });
  }
}

// Opens a menu for F10 or Alt with a letter. True means the key is used up; false lets it go on to
// the widget that had it.
bool MainWindow::OpenMenuFromKey(QObject* watched, QEvent* event) {
  // The menu captions carry no '&' (they are the program's exact texts), so Qt knows no
  // mnemonic: the keys are read here. A key reaching this point was no shortcut's.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() == nullptr) return false;
  // An open menu is a window of its own, so the key may come from there. It counts when the menu
  // belongs to this window; keys in dialogs are left to them.
  QMenu* openMenu = qobject_cast<QMenu*>(widget->window());
  if (widget->window() != this && (openMenu == nullptr || !findChildren<QMenu*>().contains(openMenu))) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const QList<QAction*> menus = MainMenu1->actions();
  // The Alt of a second Alt+letter would close the open menu before the letter comes, and the
  // letter would open the first menu of its initial again: the menu stays open for the letter.
  if (key->key() == Qt::Key_Alt && openMenu != nullptr) return true;
  if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
    // With a menu open, F10 is left to that menu.
    if (openMenu != nullptr) return false;
    MainMenu1->setActiveAction(menus.value(0));
    return true;
  }
  // Alt must be the sole modifier: Alt+Shift+F, for example, is not taken.
  if (key->modifiers() != Qt::AltModifier || key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
  // Menus sharing an initial (Catégories and Ceintures, Fichier and Filtrage, Affichage and
  // Aide) take turns: the next one after the menu open now.
  const QChar letter = QChar(key->key());
  // The first letter of a caption without its leading blanks and accents: " Filtrage" gives F, and
  // an É, split by form D into E and its accent, gives E.
  auto initial = [](const QAction* menu) {
    const QString title = menu->text().trimmed().normalized(QString::NormalizationForm_D);
    return title.isEmpty() ? QChar() : title.at(0).toUpper();
  };
  // The menu bar's entry whose menu is open, a submenu's counting as its menu's.
  int open = -1;
  // Climbs from the open menu through its parents until one is found on the menu bar. For an
  // export submenu the first look gives -1 and the next finds Edition at index 1. With no menu
  // open the index stays -1.
  for (QWidget* w = openMenu; w != nullptr && open < 0; w = w->parentWidget())
    if (auto* m = qobject_cast<QMenu*>(w)) open = static_cast<int>(menus.indexOf(m->menuAction()));
  // Starts just after the open menu and goes round once. With none open, Alt+F tries index 0 first
  // and opens Fichier; pressed again it starts at 1 and reaches Filtrage at 5; a third time it
  // wraps round to Fichier. The last step returns to the open menu itself, so a letter with a
  // single menu opens that one again.
  for (int step = 1; step <= menus.size(); ++step) {
    QAction* menu = menus.at((open + step + menus.size()) % menus.size());
    if (initial(menu) != letter) continue;
    // The open menu is closed first, so that the next one does not open beside it.
    if (openMenu != nullptr) openMenu->close();
    MainMenu1->setActiveAction(menu);
    return true;
  }
  // An Alt+letter no menu and no shortcut takes is not typed into the box that has the focus.
  return openMenu == nullptr;
}

// Called by eventFilter before the grid sees the event. True means the event has been dealt with
// and must not reach the grid: either the record could not be left, or the clicked row was
// selected here.
bool MainWindow::LeaveEditBeforeGridMove(QEvent* event) {
  // A move from the grid leaves a record being edited first (post when changed, else cancel),
  // as the dataset would; done here so the grid's rows are replaced before it picks a row.
  if (!TableOpen() || Dbf1().State() == data::DataSetState::Browse) return false;
  bool moves = false;
  // Stays -1 for a key, which tells the two kinds of move apart further down.
  int clicked = -1;
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex index = DBGrid1->indexAt(at);
    // A click on the row being edited, or below the last row, is no move and leaves the edit open.
    moves = index.isValid() && index.row() != DBGrid1->Model().Link().CurrentRow();
    if (moves) clicked = index.row();
  } else if (event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End: moves = true; break;
      default: break;
    }
  }
  if (!moves) return false;
  controls::GridLink& rows = DBGrid1->Model().Link();
  // Taken before CheckBrowseMode, which may reorder the rows: where the edited record stood, how
  // many rows there were and how far the grid was scrolled. The correction of the clicked row
  // rests on these.
  const int edited = rows.CurrentRow();
  const int count = rows.RowCount();
  const int top = DBGrid1->verticalScrollBar()->value();
  // A record that cannot be written keeps the grid where it is.
  if (!errors_.Run(this, [this] { Dbf1().CheckBrowseMode(); })) return true;
  // A key needs no correction: the grid handles it itself, starting from the rows as they are now.
  if (clicked < 0) return false;
  // The rows were read again and the grid scrolled to the record left, so the click no longer
  // points at what the user saw: the member clicked is selected here, one row up or down when
  // the record left moved across it or dropped out (a dropped insert, a post the filter no
  // longer takes), and the rows stay where they were on the screen.
  const int now = rows.CurrentRow();
  int target = clicked;
  if (rows.RowCount() == count - 1) {
    // The edited record has left the list, so the rows below it move up. With the edit at row 3, a
    // click on row 7 now means row 6, while a click on row 2 still means row 2.
    if (edited < clicked) --target;
  } else if (rows.RowCount() == count && now >= 0) {
    // The edited record moved down to the clicked row or past it: from 3 to 8 with a click on 7,
    // the member clicked is now at 6.
    if (edited < clicked && now >= clicked) --target;
    // The opposite case: the record moved up from 9 to 2, so the member clicked at 5 is now at 6.
    if (edited > clicked && now <= clicked) ++target;
  }
  // The grid will not get this click, so the focus it would have brought is given here.
  DBGrid1->setFocus(Qt::MouseFocusReason);
  errors_.Run(this, [&rows, target] { rows.SelectRow(target); });
  // Puts the scroll position back after SelectRow, which may have moved it. The scrollTo that
  // follows shifts the rows again only if the selected one would be out of sight.
  DBGrid1->verticalScrollBar()->setValue(top);
  if (rows.CurrentRow() >= 0) DBGrid1->scrollTo(DBGrid1->Model().index(rows.CurrentRow(), 1));
  return true;
}


void MainWindow::SetUpPrinter() {
  // The name is stored when the dialog was accepted and settings exist; Printer() looks it up
  // again in a later run.
  if (dialogs_.PageSetup(this, Text(messages::kPageSetupCaption), Printer()) && options_.settings)
    options_.settings->SetPrinterName(Printer().printerName());
}
void MainWindow::QuitProgram() {
  // The question comes first, then the record being edited. A refusal at either point stops here,
  // and the window leaves the actual ending to whoever receives QuitConfirmed.
  if (dialogs_.Ask(this, Text(messages::kQuitQuestion)) && SettlePendingChanges()) emit QuitConfirmed();
}

// Returns true when the caller may go on: nothing was being edited, nothing had changed, or the
// user chose to save or drop the changes. Cancel returns false.
bool MainWindow::SettlePendingChanges() {
  if (!TableOpen()) return true;
  dbf::DbfDataset& view = Dbf1();
  if (view.State() != data::DataSetState::Edit && view.State() != data::DataSetState::Insert) return true;
  // The boxes hand over what was typed; only a real change is worth a question.
  view.UpdateRecord();
  // The dataset is still in its Edit or Insert state on this way out. Callers that need it at rest
  // have to see to that themselves, as GoToMember does with CheckBrowseMode.
  if (!view.Modified()) return true;
  switch (dialogs_.AskYesNoCancel(this, Text(messages::kSaveChangesQuestion))) {
    case ui::Answer::kYes: view.CheckBrowseMode(); return true;  // a refused post raises: the program stays
    // Drops the edit, a new record included.
    case ui::Answer::kNo: view.Cancel(); return true;
    case ui::Answer::kCancel: return false;
  }
  // Reached by no listed answer; an unexpected value counts as Cancel.
  return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Starts as false so that a failed save, which Run reports, also keeps the window open.
  bool mayClose = false;
  errors_.Run(this, [this, &mayClose] { mayClose = SettlePendingChanges(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}
// Information windows.
void MainWindow::ShowQuickReference() {
  // The windows are optional: without one the command does nothing. The same holds for the other
  // information windows.
  if (windows_.quickReference) windows_.quickReference->exec();
}
void MainWindow::OpenAssociationWindow() {
  if (windows_.associationWindow) windows_.associationWindow->exec();
}
void MainWindow::OpenNewSeasonWindow() {
  if (!TableOpen()) return;
  // The record shown is always in an edit the program began: it is let go (what was typed
  // saved or dropped first), or the rollover could never start. A new record is finished first.
  if (!SettlePendingChanges()) return;
  // A new record in which nothing was typed passes SettlePendingChanges without a question and is
  // still in Insert, so it is stopped here.
  if (Dbf1().State() == data::DataSetState::Insert) {
    dialogs_.ShowError(this, Text("Validez ou annulez la fiche en cours avant la nouvelle saison."));
    return;
  }
  // From here on the record is let go, and ShowTheRecordAgain below has to follow once the window
  // closes, whether or not anything was written.
  if (!LetGoOfTheRecordShown()) return;
  // The season proposed is the one after the highest among the live members: 2024 gives 2025.
  // Without a live member that has a season, 2000 is proposed.
  int latest = 0;
  for (const club::MemberFacts& m : club::MemberTable(dataFolder(), false).ReadAll())
    if (m.live) latest = std::max(latest, m.season);
  NewSeasonWindow window(dataFolder(), dialogs_, latest > 0 ? latest + 1 : 2000, this);
  window.exec();
  ShowTheRecordAgain(window.Written());
  // Comes after the record is shown again, because the page lists the seasons of the current
  // record.
  if (window.Written()) RefreshSeasonPage();
}
void MainWindow::OpenClubSeasons() {
  if (!TableOpen()) return;
  // Hands the window a way to show a member here: the callback calls GoToMember while the dialog
  // is still open.
  ClubSeasonsWindow window(dataFolder(), [this](int32_t recNo) { GoToMember(recNo); }, this);
  window.exec();
}
// Moves to the record with this physical number. It does nothing when the user cancels the
// question about unsaved changes.
void MainWindow::GoToMember(int32_t recNo) {
  // The record shown is in the edit the program began on its own: it is let go for the move.
  if (!SettlePendingChanges()) return;
  // An unchanged record may still be in its edit, so CheckBrowseMode ends that before the jump.
  // Both steps run inside WithoutAutoEdit, so that the program does not begin a new edit between
  // them.
  WithoutAutoEdit([&] {
    Dbf1().CheckBrowseMode();
    Dbf1().GotoBookmark(data::Bookmark{recNo});
  });
}
void MainWindow::RefreshSeasonPage() {
  // Skips the reading while another page is shown; turning to the page calls this method again.
  if (PageControl1->currentWidget() != TabSheet4) return;
  // Record number 0 stands for no member, when the table is closed or has no rows. The checks come
  // before PhysicalRecNo, which is asked only of an open table with a record.
  ShowSeasonHistory(*SeasonGrid, dataFolder(), TableOpen() && !Dbf1().IsEmpty() ? Dbf1().PhysicalRecNo() : 0);
}
void MainWindow::ShowLinks() {
  if (windows_.linksWindow) windows_.linksWindow->exec();
}
void MainWindow::ShowAboutBox() {
  if (windows_.aboutBox) windows_.aboutBox->exec();
}


}  // namespace app

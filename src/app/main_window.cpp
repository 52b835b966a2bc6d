// The main window's frame. The member boxes and commands are in main_window_pages.cpp and
// main_window_members.cpp, the filters in main_window_filters.cpp.
#include "app/main_window.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/app_messages.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "app/about_box.h"
#include "app/gradient_panel.h"
#include "app/quick_reference_window.h"
#include "app/links_window.h"
#include "app/page_controles.h"
#include "app/pictures.h"
#include "app/status_bar.h"
#include "app/toolbar_icon.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "app/windows.h"
#include "members/member_session.h"
#include "members/member_views.h"
#include "reports/association_sheet.h"
#include "reports/member_card.h"

namespace app {
namespace {

using pictures::Glyph;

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

}  // namespace

MainWindow::MainWindow(Windows& windows, members::MemberSession& session, Dialogs& dialogs, ErrorHandler& errors,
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
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  BuildMenus();
  BuildToolbar();
  BuildPages();

  StatusBar1 = new StatusBar(client, options_.clock);
  StatusBar1->setGeometry(0, kClientHeight - kStatusHeight, kClientWidth, kStatusHeight);

  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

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
  qApp->removeEventFilter(this);
  // The session's views outlive the window: they must not call back into it.
  DataSource1().OnDataChange = nullptr;
  delete takeCentralWidget();
}

QPrinter& MainWindow::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The reports are laid out on A4 portrait; the printer set-up may choose otherwise.
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                        QPageLayout::Millimeter));
  }
  return *printer_;
}

QAction* MainWindow::Entry(QMenu* menu, const char* name, const char* caption, QKeySequence key, void (MainWindow::*handler)()) {
  QAction* action = menu->addAction(Text(caption));
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(key);
  // An entry whose command the program does not have yet shows, keeps its key and does nothing.
  if (handler == nullptr) return action;
  connect(action, &QAction::triggered, this,
          [this, handler] { errors_.Run(this, [this, handler] { (this->*handler)(); }); });
  return action;
}

void MainWindow::BuildMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  MainMenu1->setFont(MenuFont());
  auto menu = [this](const char* name, const char* title) {
    QMenu* m = MainMenu1->addMenu(Text(title));
    m->setObjectName(QString::fromLatin1(name));
    m->setFont(MenuFont());
    return m;
  };
  auto icon = [](QAction* action, Glyph glyph) { action->setIcon(QIcon(pictures::Icon(glyph, 16))); };
  const QKeySequence none;

  Fichier1 = menu("Fichier1", "Fichier");
  Nouveau1 = Entry(Fichier1, "Nouveau1", " Nouveau", QKeySequence(Qt::CTRL | Qt::Key_N), &MainWindow::NewMember);
  Modifierlafiche1 = Entry(Fichier1, "Modifierlafiche1", " Modifier la fiche              ",
                           QKeySequence(Qt::CTRL | Qt::Key_M), &MainWindow::EditMember);
  Validerlesmodifications1 = Entry(Fichier1, "Validerlesmodifications1", " Valider les modifications  ",
                                   QKeySequence(Qt::CTRL | Qt::Key_E), &MainWindow::SaveMemberChanges);
  Annulerlesmodifications1 = Entry(Fichier1, "Annulerlesmodifications1", " Annuler les modifications",
                                   QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindow::CancelMemberChanges);
  Supprimerlafiche1 = Entry(Fichier1, "Supprimerlafiche1", " Supprimer la fiche", QKeySequence(Qt::CTRL | Qt::Key_S),
                            &MainWindow::DeleteMember);
  Fichier1->addSeparator();
  Sauvegarderlefichier1 = Entry(Fichier1, "Sauvegarderlefichier1", " Sauvegarder le fichier",
                                QKeySequence(Qt::CTRL | Qt::Key_D), &MainWindow::BackUpTable);
  Fichier1->addSeparator();
  MenuItem5 = Entry(Fichier1, "MenuItem5", " Configurer l' impression        ", none, &MainWindow::SetUpPrinter);
  Aperuavantimpression1 =
      Entry(Fichier1, "Aperuavantimpression1", " Imprimer la fiche   ", none, &MainWindow::PrintMemberCard);
  Imprimerlaliste1 = Entry(Fichier1, "Imprimerlaliste1", " Imprimer la liste", none, &MainWindow::PrintMemberList);
  Fichier1->addSeparator();
  Quitter1 = Entry(Fichier1, "Quitter1", " Quitter", QKeySequence(Qt::ALT | Qt::Key_X), &MainWindow::QuitProgram);
  icon(Nouveau1, Glyph::New);
  icon(Modifierlafiche1, Glyph::Modify);
  icon(Validerlesmodifications1, Glyph::Validate);
  icon(Annulerlesmodifications1, Glyph::Cancel);
  icon(Supprimerlafiche1, Glyph::Delete);
  icon(Sauvegarderlefichier1, Glyph::Save);
  icon(MenuItem5, Glyph::Print);
  icon(Aperuavantimpression1, Glyph::Print);
  icon(Imprimerlaliste1, Glyph::Print);
  icon(Quitter1, Glyph::Quit);

  Edition1 = menu("Edition1", "Edition");
  Copierlafiche1 = Entry(Edition1, "Copierlafiche1", " Copier la fiche", QKeySequence(Qt::CTRL | Qt::Key_C),
                         &MainWindow::CopyMemberSheet);
  Enregistrerlafiche1 = Entry(Edition1, "Enregistrerlafiche1", " Enregistrer la fiche",
                              QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::SaveMemberSheetFile);
  Edition1->addSeparator();
  Copierlatable1 = Entry(Edition1, "Copierlatable1", " Copier la table", QKeySequence(Qt::CTRL | Qt::Key_T),
                         &MainWindow::CopyTable);
  Rafrachirlatable1 = Entry(Edition1, "Rafrachirlatable1", " Rafraîchir la table", QKeySequence(Qt::CTRL | Qt::Key_R),
                            &MainWindow::RefreshTable);
  Compterlatable1 = Entry(Edition1, "Compterlatable1", " Compter la table", QKeySequence(Qt::CTRL | Qt::Key_P),
                          &MainWindow::CountMembers);
  Edition1->addSeparator();
  Convertirlatable1 = Edition1->addMenu(Text(" Convertir la table "));
  Convertirlatable1->setObjectName(QStringLiteral("Convertirlatable1"));
  Convertirlatable1->setFont(MenuFont());
  FormatTXT1 = Entry(Convertirlatable1, "FormatTXT1", " Format TXT       ", none, nullptr);
  FormatRTF1 = Entry(Convertirlatable1, "FormatRTF1", " Format RTF", none, nullptr);
  FormatDOC1 = Entry(Convertirlatable1, "FormatDOC1", " Format DOC", none, nullptr);
  FormatHTM1 = Entry(Convertirlatable1, "FormatHTM1", " Format HTM", none, nullptr);
  Exporterlatable1 = Edition1->addMenu(Text(" Exporter la table"));
  Exporterlatable1->setObjectName(QStringLiteral("Exporterlatable1"));
  Exporterlatable1->setFont(MenuFont());
  FichierCSV1 = Entry(Exporterlatable1, "FichierCSV1", " Fichier CSV       ", none, nullptr);
  FormatDIF1 = Entry(Exporterlatable1, "FormatDIF1", " Format DIF", none, nullptr);
  FichierTAB1 = Entry(Exporterlatable1, "FichierTAB1", " Fichier TAB", none, nullptr);
  FichierXLS1 = Entry(Exporterlatable1, "FichierXLS1", " Fichier XLS", none, nullptr);
  Edition1->addSeparator();
  // Shows Ctrl+F without owning it: Ctrl+F belongs to " Enregistrer la fiche", which comes
  // first, so this entry is reached by mouse or menu navigation only.
  Effacerlefichier1 = Entry(Edition1, "Effacerlefichier1", " Effacer le fichier         \tCtrl+F", none,
                            &MainWindow::EmptyTable);
  ConnectExportEntries();
  icon(Copierlafiche1, Glyph::Copy);
  icon(Enregistrerlafiche1, Glyph::Save);
  icon(Copierlatable1, Glyph::Copy);
  icon(Rafrachirlatable1, Glyph::Reset);
  icon(Compterlatable1, Glyph::Table);
  Convertirlatable1->setIcon(QIcon(pictures::Icon(Glyph::Table, 16)));
  Exporterlatable1->setIcon(QIcon(pictures::Icon(Glyph::Table, 16)));
  for (QAction* a : {FormatTXT1, FormatRTF1, FormatDOC1, FormatHTM1, FichierCSV1, FormatDIF1, FichierTAB1, FichierXLS1})
    icon(a, Glyph::Table);
  icon(Effacerlefichier1, Glyph::Delete);

  Affichage1 = menu("Affichage1", "Affichage");
  Premier1 = Entry(Affichage1, "Premier1", " Premier", QKeySequence(Qt::Key_F1), &MainWindow::GoToFirstMember);
  Precedent1 = Entry(Affichage1, "Precedent1", " Précédent", QKeySequence(Qt::Key_F2), &MainWindow::GoToPreviousMember);
  Suivant1 = Entry(Affichage1, "Suivant1", " Suivant", QKeySequence(Qt::Key_F3), &MainWindow::GoToNextMember);
  Dernier1 = Entry(Affichage1, "Dernier1", " Dernier", QKeySequence(Qt::Key_F4), &MainWindow::GoToLastMember);
  Affichage1->addSeparator();
  Reculer1 = Entry(Affichage1, "Reculer1", " Reculer", QKeySequence(Qt::SHIFT | Qt::Key_F2), &MainWindow::GoBackFiveMembers);
  Avancer1 = Entry(Affichage1, "Avancer1", " Avancer  ", QKeySequence(Qt::SHIFT | Qt::Key_F3), &MainWindow::GoForwardFiveMembers);
  Affichage1->addSeparator();
  Rechercherunefiche1 = Entry(Affichage1, "Rechercherunefiche1", " Rechercher une fiche          ", none,
                              &MainWindow::SearchMember);
  for (QAction* a : {Premier1, Precedent1, Suivant1, Dernier1, Reculer1, Avancer1}) icon(a, Glyph::Bullet);
  icon(Rechercherunefiche1, Glyph::Find);

  // One filter entry per category or belt, numbered in menu order for the filter.
  auto filterEntries = [&](QMenu* m, const char* const (*entries)[2], QAction** const* members, int count,
                           void (MainWindow::*filter)(int)) {
    for (int i = 0; i < count; ++i) {
      QAction* a = m->addAction(Text(entries[i][1]));
      a->setObjectName(QString::fromLatin1(entries[i][0]));
      icon(a, Glyph::Filter);
      connect(a, &QAction::triggered, this,
              [this, i, filter] { errors_.Run(this, [this, i, filter] { (this->*filter)(i); }); });
      *members[i] = a;
    }
  };
  Categories1 = menu("Categories1", "Catégories");
  static constexpr const char* kCategories[][2] = {
      {"Poussins1", " Poussins 1"}, {"Poussins2", " Poussins 2"}, {"Pupilles", " Pupilles"},
      {"Benjamins", " Benjamins"},  {"Minimes", " Minimes"},      {"Cadets", " Cadets"},
      {"Juniors", " Juniors"},      {"Seniors", " Séniors"},      {"Veterans", " Vétérans"}};
  QAction** categoryEntries[] = {&Poussins1, &Poussins2, &Pupilles, &Benjamins, &Minimes,
                                 &Cadets,    &Juniors,   &Seniors,  &Veterans};
  filterEntries(Categories1, kCategories, categoryEntries, 9, &MainWindow::FilterByCategory);
  Categories1->addSeparator();
  Rafrachirlaliste1 =
      Entry(Categories1, "Rafrachirlaliste1", " Catégories d' âge        ", none, &MainWindow::OpenAgeSheet);
  icon(Rafrachirlaliste1, Glyph::Print);

  Ceintures1 = menu("Ceintures1", "Ceintures");
  static constexpr const char* kBelts[][2] = {{"Blanches", " Blanches"}, {"Blanchesjaunes", " Blanches jaunes "},
                                              {"Jaunes", " Jaunes"},     {"Jaunesoranges", " Jaunes oranges"},
                                              {"Oranges", " Oranges"},   {"Orangesvertes", " Oranges vertes"},
                                              {"Vertes", " Vertes"},     {"Vertesbleues", " Vertes bleues"},
                                              {"Bleues", " Bleues"},     {"Marrons", " Marrons"},
                                              {"Noires", " Noires"}};
  QAction** beltEntries[] = {&Blanches, &Blanchesjaunes, &Jaunes, &Jaunesoranges, &Oranges, &Orangesvertes,
                             &Vertes,   &Vertesbleues,   &Bleues, &Marrons,       &Noires};
  filterEntries(Ceintures1, kBelts, beltEntries, 11, &MainWindow::FilterByBelt);
  Ceintures1->addSeparator();
  Rinitialiserlatable1 =
      Entry(Ceintures1, "Rinitialiserlatable1", " Ceintures de karaté      ", none, &MainWindow::OpenBeltSheet);
  icon(Rinitialiserlatable1, Glyph::Print);

  Filtrage1 = menu("Filtrage1", " Filtrage");
  Annee1 = Entry(Filtrage1, "Annee1", "Année", none, &MainWindow::FilterBySeason);
  Nom1 = Entry(Filtrage1, "Nom1", " Nom", none, &MainWindow::FilterBySurname);
  Sexe1 = Entry(Filtrage1, "Sexe1", " Sexe", none, &MainWindow::FilterBySex);
  Nationalite1 = Entry(Filtrage1, "Nationalite1", " Nationalité   ", none, &MainWindow::FilterByNationality);
  Ville1 = Entry(Filtrage1, "Ville1", " Ville", none, &MainWindow::FilterByCity);
  Filtrage1->addSeparator();
  Supprimerlefiltre1 =
      Entry(Filtrage1, "Supprimerlefiltre1", " Supprimer le filtre       ", none, &MainWindow::RemoveFilter);
  for (QAction* a : {Annee1, Nom1, Sexe1, Nationalite1, Ville1}) icon(a, Glyph::Filter);
  icon(Supprimerlefiltre1, Glyph::Reset);

  Aide1 = menu("Aide1", "Aide");
  Index1 = Entry(Aide1, "Index1", " Index", none, &MainWindow::ShowQuickReference);
  Interface1 = Entry(Aide1, "Interface1", " Association  ", none, &MainWindow::OpenAssociationWindow);
  Internet1 = Entry(Aide1, "Internet1", " Internet", none, &MainWindow::ShowLinks);
  Aide1->addSeparator();
  Apropos1 = Entry(Aide1, "Apropos1", " A propos              ", none, &MainWindow::ShowAboutBox);
  icon(Index1, Glyph::Help);
  icon(Interface1, Glyph::Table);
  icon(Internet1, Glyph::Globe);
  icon(Apropos1, Glyph::Help);
}

void MainWindow::BuildToolbar() {
  GradientPanel1 = new GradientPanel(Qt::white, pictures::kToolbarRed, Qt::Horizontal, centralWidget());
  GradientPanel1->setObjectName(QStringLiteral("GradientPanel1"));
  GradientPanel1->setGeometry(0, 0, kClientWidth, kToolbarHeight);
  struct Tool {
    const char* name;
    const char* caption;
    Glyph glyph;
    void (MainWindow::*handler)();
    ToolbarIcon** member;
  };
  const Tool tools[] = {
      {"ToolNouveau", "Nouveau", Glyph::New, &MainWindow::NewMemberWithSeason, &ToolNouveau},
      {"ToolModifier", "Modifier", Glyph::Modify, &MainWindow::EditMember, &ToolModifier},
      {"ToolValider", "Valider", Glyph::Validate, &MainWindow::SaveMemberWithCalculations, &ToolValider},
      {"ToolAnnuler", "Annuler", Glyph::Cancel, &MainWindow::CancelMemberChanges, &ToolAnnuler},
      {"ToolSupprimer", "Supprimer", Glyph::Delete, &MainWindow::DeleteMemberClearingStatus, &ToolSupprimer},
      {"ToolImprimer", "Imprimer", Glyph::Print, &MainWindow::PrintMemberCard, &ToolImprimer},
      {"ToolCopier", "Copier", Glyph::Copy, &MainWindow::CopyMemberSheet, &ToolCopier},
      {"ToolInitialiser", "Initialiser", Glyph::Reset, &MainWindow::ResetFilters, &ToolInitialiser},
      {"ToolQuitter", "Quitter", Glyph::Quit, &MainWindow::QuitProgram, &ToolQuitter},
  };
  for (int i = 0; i < 9; ++i) {
    const Tool& tool = tools[i];
    const int iconLeft = 16 + 48 * i;
    auto* button = new ToolbarIcon(Text(tool.caption), pictures::Icon(tool.glyph, 32), Qt::black, GradientPanel1);
    button->setObjectName(QString::fromLatin1(tool.name));
    button->move(iconLeft - (ToolbarIcon::kWidth - 32) / 2, 7 - 1);
    if (tool.handler != nullptr)
      button->onClick = [this, handler = tool.handler] { errors_.Run(this, [this, handler] { (this->*handler)(); }); };
    *tool.member = button;
  }
  // One size for every caption, small enough that the widest leaves a gap to its neighbours.
  QStringList captions;
  for (const Tool& tool : tools) captions << Text(tool.caption);
  const QFont font = ToolbarIcon::FittingFont(captions, GradientPanel1->font(), 48 - 4);
  for (const Tool& tool : tools) (*tool.member)->setFont(font);
}

void MainWindow::BuildPages() {
  PageControl1 = new PageControles(centralWidget());
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(8, 66, 470, 453);
  TabSheet1 = PageControl1->AddPage("TabSheet1", Text("Fiches        "));
  TabSheet2 = PageControl1->AddPage("TabSheet2", Text(" Dossiers   "));
  TabSheet3 = PageControl1->AddPage("TabSheet3", Text(" Résultats   "));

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

bool MainWindow::IsMenuKey(const QKeySequence& key) const {
  if (key.isEmpty()) return false;
  const QList<QAction*> actions = findChildren<QAction*>();
  for (const QAction* action : actions)
    if (action->shortcut() == key) return true;
  return false;
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) errors_.Run(this, [this] { WindowActivated(); });
  return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == DBGrid1 || watched == DBGrid1->viewport()) && LeaveEditBeforeGridMove(event)) return true;
  if (event->type() == QEvent::KeyPress && OpenMenuFromKey(watched, event)) return true;
  // The menu's keys come before the boxes' own (Ctrl+C, Ctrl+Z in an edit box run the menu
  // command), except in a box that claims its keys.
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget == this || widget->window() != this) return false;
  for (QWidget* w = widget; w != nullptr && w != this; w = w->parentWidget())
    if (w->property(kOwnsItsKeys).toBool()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!IsMenuKey(QKeySequence(key->keyCombination()))) return false;
  event->ignore();
  return true;
}

bool MainWindow::OpenMenuFromKey(QObject* watched, QEvent* event) {
  // The menu captions carry no '&' (they are the program's exact texts), so Qt knows no
  // mnemonic: the keys are read here. A key reaching this point was no shortcut's.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() == nullptr) return false;
  QMenu* openMenu = qobject_cast<QMenu*>(widget->window());
  if (widget->window() != this && (openMenu == nullptr || !findChildren<QMenu*>().contains(openMenu))) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const QList<QAction*> menus = MainMenu1->actions();
  if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
    if (openMenu != nullptr) return false;
    MainMenu1->setActiveAction(menus.value(0));
    return true;
  }
  if (key->modifiers() != Qt::AltModifier || key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
  // Menus sharing an initial (Catégories and Ceintures, Fichier and Filtrage, Affichage and
  // Aide) take turns: the next one after the menu open now.
  const QChar letter = QChar(key->key());
  auto initial = [](const QAction* menu) {
    const QString title = menu->text().trimmed().normalized(QString::NormalizationForm_D);
    return title.isEmpty() ? QChar() : title.at(0).toUpper();
  };
  // The menu bar's entry whose menu is open, a submenu's counting as its menu's.
  int open = -1;
  for (QWidget* w = openMenu; w != nullptr && open < 0; w = w->parentWidget())
    if (auto* m = qobject_cast<QMenu*>(w)) open = static_cast<int>(menus.indexOf(m->menuAction()));
  for (int step = 1; step <= menus.size(); ++step) {
    QAction* menu = menus.at((open + step + menus.size()) % menus.size());
    if (initial(menu) != letter) continue;
    if (openMenu != nullptr) openMenu->close();
    MainMenu1->setActiveAction(menu);
    return true;
  }
  return false;
}

bool MainWindow::LeaveEditBeforeGridMove(QEvent* event) {
  // A move from the grid leaves a record being edited first (post when changed, else cancel),
  // as the dataset would; done here so the grid's rows are replaced before it picks a row.
  if (!TableOpen() || Dbf1().State() == data::DataSetState::Browse) return false;
  bool moves = false;
  int clicked = -1;
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex index = DBGrid1->indexAt(at);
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
  widgets::GridLink& rows = DBGrid1->Model().Link();
  const int edited = rows.CurrentRow();
  const int count = rows.RowCount();
  const int top = DBGrid1->verticalScrollBar()->value();
  // A record that cannot be written keeps the grid where it is.
  if (!errors_.Run(this, [this] { Dbf1().CheckBrowseMode(); })) return true;
  if (clicked < 0) return false;
  // The rows were read again and the grid scrolled to the record left, so the click no longer
  // points at what the user saw: the member clicked is selected here, one row up or down when
  // the record left moved across it or dropped out (a dropped insert, a post the filter no
  // longer takes), and the rows stay where they were on the screen.
  const int now = rows.CurrentRow();
  int target = clicked;
  if (rows.RowCount() == count - 1) {
    if (edited < clicked) --target;
  } else if (rows.RowCount() == count && now >= 0) {
    if (edited < clicked && now >= clicked) --target;
    if (edited > clicked && now <= clicked) ++target;
  }
  DBGrid1->setFocus(Qt::MouseFocusReason);
  errors_.Run(this, [&rows, target] { rows.SelectRow(target); });
  DBGrid1->verticalScrollBar()->setValue(top);
  if (rows.CurrentRow() >= 0) DBGrid1->scrollTo(DBGrid1->Model().index(rows.CurrentRow(), 1));
  return true;
}


void MainWindow::SetUpPrinter() {
  dialogs_.PrinterSetup(this, Printer());
}
void MainWindow::QuitProgram() {
  if (dialogs_.Ask(this, Text(messages::kQuitQuestion))) emit QuitConfirmed();
}
// Information windows.
void MainWindow::ShowQuickReference() {
  if (windows_.quickReference) windows_.quickReference->exec();
}
void MainWindow::OpenAssociationWindow() {
  if (windows_.associationWindow) windows_.associationWindow->exec();
}
void MainWindow::ShowLinks() {
  if (windows_.linksWindow) windows_.linksWindow->exec();
}
void MainWindow::ShowAboutBox() {
  if (windows_.aboutBox) windows_.aboutBox->exec();
}


}  // namespace app

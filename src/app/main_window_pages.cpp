// The main window's member boxes: the three tab pages, the hidden boxes and the member grid,
// each bound to its field of the main view through DataSource1.
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <variant>

#include "ui/error_handler.h"
#include "app/main_window.h"
#include "app/postal_code_link.h"
#include "app/status_bar.h"
#include "app/page_controles.h"
#include "app/pictures.h"
#include "ui/db_check_box.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_image.h"
#include "ui/db_memo.h"
#include "ui/db_radio_group.h"
#include "controls/key_filters.h"
#include "members/member_views.h"
#include "members/photo.h"
#include "members/pick_lists.h"

namespace app {
namespace {

// Builds the boxes at fixed pixel places, keeps a pointer to each in the window, then attaches
// them to their fields. The Build methods create and lay out the widgets, with choices looked up
// by field name in the members pick lists. BindBoxes then walks the table of BoxBindings, which
// pairs field names with window members. It dereferences those pointers, so every page, the hidden
// boxes and the grid must be built before it runs. Qt parents own the widgets; the window's
// pointers only refer to them.
constexpr int kRow = 26;     // distance between two rows of boxes
constexpr int kHeight = 21;  // height of a single-line box

// Captions hold accented French letters, so they are decoded as UTF-8, while object names go
// through Latin-1. The page passed as parent owns the label.
QLabel* Label(QWidget* page, const char* text, int x, int y, int width) {
  auto* label = new QLabel(QString::fromUtf8(text), page);
  label->setGeometry(x, y, width, kHeight);
  return label;
}

ui::DbEdit* Edit(QWidget* page, const char* name, int x, int y, int width) {
  auto* box = new ui::DbEdit(page);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(x, y, width, kHeight);
  return box;
}

// The field name serves only to find the pick list here; the box is bound to its field later, by
// BindBoxes. A field without a pick list still gets a usable box: the kDropDown style with no
// items.
ui::DbComboBox* Combo(QWidget* page, const char* name, const char* field, int x, int y, int width) {
  const members::PickList* list = members::FindPickList(field);
  auto style = list != nullptr && list->style == members::PickStyle::kDropDownList ? ui::ComboStyle::kDropDownList
                                                                                   : ui::ComboStyle::kDropDown;
  auto* box = new ui::DbComboBox(style, page);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(x, y, width, kHeight);
  if (list != nullptr) {
    box->SetItems(list->items, list->sorted);
    box->setMaxVisibleItems(list->visibleRows);
  }
  return box;
}

// Gives a copy of the field's choices, or an empty vector when there is no pick list, so a caller
// can pass the result straight to SetItems.
std::vector<std::string> Items(const char* field) {
  const members::PickList* list = members::FindPickList(field);
  return list != nullptr ? list->items : std::vector<std::string>();
}

}  // namespace

// Row n stands at 12 + n * kRow. From row 5 on, 6 more pixels are added, because those boxes are
// wide enough to pass under the picture. The picture ends at 12 + 131 = 143: row 5 would start at
// 142 without the shift and touch it, and starts at 148 with it.
void MainWindow::BuildFiches() {
  QWidget* page = TabSheet1;
  const int label = 8, box = 112, narrow = 185;
  Label(page, "Nom", label, 12, 100);
  EditNOM = Edit(page, "EditNOM", box, 12, narrow);
  Label(page, "Prénom", label, 12 + kRow, 100);
  EditPRENOM = Edit(page, "EditPRENOM", box, 12 + kRow, narrow);
  Label(page, "Date de naissance", label, 12 + 2 * kRow, 100);
  EditNAISSANCE = Edit(page, "EditNAISSANCE", box, 12 + 2 * kRow, 90);
  Label(page, "Sexe", label, 12 + 3 * kRow, 100);
  DBComboBox4 = Combo(page, "DBComboBox4", "SEXE", box, 12 + 3 * kRow, 120);
  Label(page, "Nationalité", label, 12 + 4 * kRow, 100);
  DBComboBox1 = Combo(page, "DBComboBox1", "NATION", box, 12 + 4 * kRow, narrow);

  DBImage1 = new ui::DbImage(page);
  DBImage1->setObjectName(QStringLiteral("DBImage1"));
  DBImage1->setGeometry(306, 12, 122, 131);

  // The right edge of the page's boxes is 428, which is also where the picture ends (306 + 122).
  // With box at 112 this gives a width of 316.
  const int wide = 428 - box;
  Label(page, "Profession", label, 12 + 5 * kRow + 6, 100);
  DBComboBox2 = Combo(page, "DBComboBox2", "PROFESSION", box, 12 + 5 * kRow + 6, wide);
  Label(page, "Adresse", label, 12 + 6 * kRow + 6, 100);
  EditADRESSE = Edit(page, "EditADRESSE", box, 12 + 6 * kRow + 6, wide);
  Label(page, "Code postal", label, 12 + 7 * kRow + 6, 100);
  EditCODE = Edit(page, "EditCODE", box, 12 + 7 * kRow + 6, 60);
  Label(page, "Ville", 182, 12 + 7 * kRow + 6, 40);
  EditVILLE = Combo(page, "EditVILLE", "VILLE", 222, 12 + 7 * kRow + 6, 428 - 222);
  Label(page, "Téléphone", label, 12 + 8 * kRow + 6, 100);
  EditPHONE = Edit(page, "EditPHONE", box, 12 + 8 * kRow + 6, 100);
  Label(page, "Télécopie", 232, 12 + 8 * kRow + 6, 70);
  EditFAX = Edit(page, "EditFAX", 306, 12 + 8 * kRow + 6, 122);
  Label(page, "E Mail", label, 12 + 9 * kRow + 6, 100);
  EditMAIL = Edit(page, "EditMAIL", box, 12 + 9 * kRow + 6, wide);
  // The memo takes the height left down to 436: its top is 12 + 260 + 6 = 278, so it is 158 high.
  // Another row above it shortens the memo instead of pushing it down.
  const int contactsTop = 12 + 10 * kRow + 6;
  Label(page, "Contacts", label, contactsTop, 100);
  DBMemo2 = new ui::DbMemo(page);
  DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
  DBMemo2->setGeometry(box, contactsTop, wide, 436 - contactsTop);

  EditNOM->SetCharCase(controls::CharCase::Upper);
  EditPRENOM->SetKeyFilter(controls::CapitalAtStart);
  for (ui::DbEdit* digits : {EditCODE, EditPHONE, EditFAX}) digits->SetKeyFilter(controls::DigitsOnly);
  // The link works on both boxes, so it is made after them, and the window is passed as its last
  // argument. An empty message is shown as a single space. StatusBar1 is read when a message
  // arrives, not when the link is made.
  new PostalCodeLink(EditCODE, EditVILLE, [this](const QString& text) { StatusBar1->setText(text.isEmpty() ? " " : text); }, this);
}

void MainWindow::BuildDossiers() {
  QWidget* page = TabSheet2;
  // Season and measures on the left, the fees on the right.
  const int label = 8, box = 92;
  Label(page, "Année", label, 8, 80);
  EditSAISON = Combo(page, "EditSAISON", "SAISON", box, 8, 70);
  // Replaces the items Combo took from the pick list with seasons worked out from the current
  // year. The style Combo chose for the box stays.
  EditSAISON->SetItems(members::SeasonList(CurrentYear()), true);
  Label(page, "Taille", label, 8 + kRow, 80);
  EditTAILLE = Edit(page, "EditTAILLE", box, 8 + kRow, 70);
  Label(page, "cm", box + 74, 8 + kRow, 24);
  Label(page, "Poids actuel", label, 8 + 2 * kRow, 80);
  EditACTUEL = Edit(page, "EditACTUEL", box, 8 + 2 * kRow, 70);
  Label(page, "kg", box + 74, 8 + 2 * kRow, 24);
  Label(page, "Poids idéal", label, 8 + 3 * kRow, 80);
  EditIDEAL = Edit(page, "EditIDEAL", box, 8 + 3 * kRow, 70);
  Label(page, "kg", box + 74, 8 + 3 * kRow, 24);
  EditTAILLE->SetKeyFilter(controls::DigitsOnly);
  EditACTUEL->SetKeyFilter(controls::DigitsAndDecimal);
  EditIDEAL->SetKeyFilter(controls::DigitsAndDecimal);

  const int feeLabel = 206, feeBox = 336, feeWidth = 90;
  struct Fee {
    const char* caption;
    const char* name;
    const char* field;
    // Points at the window's own pointer, so that the loop below can store the new combo box in
    // the right member.
    ui::DbComboBox** box;
  };
  const Fee fees[] = {{"Cotisation enfants", "EditEnfants", "COTENFANT", &EditEnfants},
                      {"Cotisation adultes", "EditADULTES", "COTADULTE", &EditADULTES},
                      {"Licence fédérale", "EditLICENCE", "LICENCE", &EditLICENCE},
                      {"Forfait ligue", "EditFORFAIT", "FORFAIT", &EditFORFAIT},
                      {"Passeport sportif", "EditPASSEPORT", "PASSEPORT", &EditPASSEPORT},
                      {"Réduction", "EditREDUCTION", "REDUCTION", &EditREDUCTION}};
  // The bound must match the number of rows in fees. Row i stands at 8 + i * 26, so the last fee
  // is at 138 and the total, placed as row 6, follows at 164.
  for (int i = 0; i < 6; ++i) {
    Label(page, fees[i].caption, feeLabel, 8 + i * kRow, 128);
    *fees[i].box = Combo(page, fees[i].name, fees[i].field, feeBox, 8 + i * kRow, feeWidth);
    (*fees[i].box)->SetKeyFilter(controls::DecimalPoint);
  }
  Label(page, "Total", feeLabel, 8 + 6 * kRow, 128);
  EditTOTAL = Edit(page, "EditTOTAL", feeBox, 8 + 6 * kRow, feeWidth);
  EditTOTAL->SetKeyFilter(controls::DecimalPoint);

  // Everything below hangs on this value: 8 + 7 * 26 = 190 for the categories, 274 for the belts
  // and 360 for the first check box. A fee row added above means moving it too.
  const int groupsTop = 8 + 7 * kRow;
  DBRadioGroup2 = new ui::DbRadioGroup(QString::fromUtf8(" Catégories  "), page);
  DBRadioGroup2->setObjectName(QStringLiteral("DBRadioGroup2"));
  DBRadioGroup2->SetItems(Items("CATEGORIE"), 3);
  DBRadioGroup2->setGeometry(8, groupsTop, 420, 82);
  DBRadioGroup4 = new ui::DbRadioGroup(QString::fromUtf8(" Ceintures  "), page);
  DBRadioGroup4->setObjectName(QStringLiteral("DBRadioGroup4"));
  DBRadioGroup4->SetItems(Items("CEINTURES"), 4);
  DBRadioGroup4->setGeometry(8, groupsTop + 84, 420, 82);
  for (ui::DbRadioGroup* group : {DBRadioGroup2, DBRadioGroup4}) {
    // A widget without a layout returns null here. The tight margins and zero spacing let the
    // radio rows fit into the group's fixed height of 82.
    if (QLayout* rows = group->layout()) {
      rows->setContentsMargins(8, 2, 8, 2);
      rows->setSpacing(0);
    }
  }

  const char* documents[] = {"2 photos d' identité", "Certificat médical de moins de 3 mois",
                             "Autorisation parentale pour les mineurs", "Autorisation de compétition pour les mineurs",
                             "Mutuelle complémentaire facultative"};
  // Runs parallel to documents: the same index gives the caption, the member and the number in the
  // object name. Index 2 is the parental authorisation, held in DBCheckBox3 and bound to
  // AUTORISAT1. Reordering one array alone would put a caption on another field.
  ui::DbCheckBox** boxes[] = {&DBCheckBox1, &DBCheckBox2, &DBCheckBox3, &DBCheckBox4, &DBCheckBox5};
  const int checksTop = groupsTop + 84 + 86;
  for (int i = 0; i < 5; ++i) {
    auto* check = new ui::DbCheckBox(QString::fromUtf8(documents[i]), page);
    check->setObjectName(QStringLiteral("DBCheckBox%1").arg(i + 1));
    check->setGeometry(12, checksTop + i * 18, 410, 18);
    *boxes[i] = check;
  }
}

void MainWindow::BuildResultats() {
  DBMemo1 = new ui::DbMemo(TabSheet3);
  DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
  DBMemo1->setGeometry(8, 8, 420, 428);
}

// The grid takes its size from GridPanel once, leaving a 4 pixel border, so the panel needs its
// final size before this runs.
void MainWindow::BuildGrid() {
  DBGrid1 = new ui::DbGrid(GridPanel);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setGeometry(4, 4, GridPanel->width() - 8, GridPanel->height() - 8);
  // The order matters: the icon set below goes to column 0, which must remain NUMERO.
  DBGrid1->SetColumns({{"NUMERO", 20}, {"NOM", 140}, {"PRENOM", 111}});
  // The number never shows: every row of its column carries the same small icon.
  DBGrid1->Model().SetIconColumn(0, pictures::Icon(pictures::Glyph::Bullet, 16));
  DBGrid1->setTabKeyNavigation(true);
  // The slot runs through errors_.Run, so that ShowNamesakes is called under the window's error
  // handling and not directly from the Qt signal.
  connect(DBGrid1, &ui::DbGrid::rowDoubleClicked, this,
          [this] { errors_.Run(this, [this] { ShowNamesakes(); }); });
}

void MainWindow::BuildHiddenBoxes() {
  // Outside the fixed client area: they exist for the texts they show, never for typing.
  QWidget* client = centralWidget();
  int y = 0;
  // Captures y by reference, so each call places its box one height below the previous one. After
  // the seven calls y is 147, where RichEdit1 starts.
  auto hidden = [&](const char* name) {
    ui::DbEdit* box = Edit(client, name, 2000, y, 120);
    // Without this the Tab key could move the focus to a box nobody can see.
    box->setFocusPolicy(Qt::NoFocus);
    y += kHeight;
    return box;
  };
  EditPHOTOS = hidden("EditPHOTOS");
  EditCERTIFICAT = hidden("EditCERTIFICAT");
  EditPARENTAL = hidden("EditPARENTAL");
  EditCOMPETITION = hidden("EditCOMPETITION");
  EditMUTUELLE = hidden("EditMUTUELLE");
  EditCATEGORIE = hidden("EditCATEGORIE");
  EditCEINTURES = hidden("EditCEINTURES");
  EditCATEGORIE->SetCharCase(controls::CharCase::Upper);
  EditCEINTURES->SetCharCase(controls::CharCase::Upper);

  RichEdit1 = new QPlainTextEdit(client);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setGeometry(2000, y, 120, 60);
  RichEdit1->setReadOnly(true);
  RichEdit1->setFocusPolicy(Qt::NoFocus);
  y += 60;
  ButtonPOIDS = new QPushButton(client);
  ButtonPOIDS->setObjectName(QStringLiteral("ButtonPOIDS"));
  ButtonCOTISATION = new QPushButton(client);
  ButtonCOTISATION->setObjectName(QStringLiteral("ButtonCOTISATION"));
  // With y at 207 after the text box, the buttons land at 207 and 228. Out of view and without
  // focus, they serve as click targets for code, which starts the two computations through them.
  for (QPushButton* button : {ButtonPOIDS, ButtonCOTISATION}) {
    button->setGeometry(2000, y, 60, kHeight);
    button->setFocusPolicy(Qt::NoFocus);
    y += kHeight;
  }
  connect(ButtonPOIDS, &QPushButton::clicked, this, [this] { errors_.Run(this, [this] { ComputeIdealWeight(); }); });
  connect(ButtonCOTISATION, &QPushButton::clicked, this,
          [this] { errors_.Run(this, [this] { ComputeFeeTotal(); }); });
}

// The table holds pointers to members, not to widgets, so one static copy serves any window and
// may exist before the boxes do. A field may appear twice: PHOTOS feeds both DBCheckBox1 and the
// hidden EditPHOTOS. Names do not always match: POIDS goes to the ideal weight box, and the
// current weight is ACTUEL.
std::span<const MainWindow::BoxBinding> MainWindow::BoxBindings() {
  static const BoxBinding kBindings[] = {
      {"NOM", &MainWindow::EditNOM},
      {"PRENOM", &MainWindow::EditPRENOM},
      {"NAISSANCE", &MainWindow::EditNAISSANCE},
      {"NATION", &MainWindow::DBComboBox1},
      {"PROFESSION", &MainWindow::DBComboBox2},
      {"TAILLE", &MainWindow::EditTAILLE},
      {"POIDS", &MainWindow::EditIDEAL},
      {"ADRESSE", &MainWindow::EditADRESSE},
      {"CODE", &MainWindow::EditCODE},
      {"VILLE", &MainWindow::EditVILLE},
      {"PHONE", &MainWindow::EditPHONE},
      {"FAX", &MainWindow::EditFAX},
      {"MAIL", &MainWindow::EditMAIL},
      {"IMAGEKAR", &MainWindow::DBImage1},
      {"PHOTOS", &MainWindow::DBCheckBox1},
      {"CERTIFICAT", &MainWindow::DBCheckBox2},
      {"AUTORISAT1", &MainWindow::DBCheckBox3},
      {"AUTORISAT2", &MainWindow::DBCheckBox4},
      {"MUTUELLE", &MainWindow::DBCheckBox5},
      {"PHOTOS", &MainWindow::EditPHOTOS},
      {"CERTIFICAT", &MainWindow::EditCERTIFICAT},
      {"AUTORISAT1", &MainWindow::EditPARENTAL},
      {"AUTORISAT2", &MainWindow::EditCOMPETITION},
      {"MUTUELLE", &MainWindow::EditMUTUELLE},
      {"COTENFANT", &MainWindow::EditEnfants},
      {"COTADULTE", &MainWindow::EditADULTES},
      {"LICENCE", &MainWindow::EditLICENCE},
      {"FORFAIT", &MainWindow::EditFORFAIT},
      {"PASSEPORT", &MainWindow::EditPASSEPORT},
      {"REDUCTION", &MainWindow::EditREDUCTION},
      {"TOTAL", &MainWindow::EditTOTAL},
      {"CONTACTS", &MainWindow::DBMemo2},
      {"RESULTATS", &MainWindow::DBMemo1},
      {"SAISON", &MainWindow::EditSAISON},
      {"CATEGORIE", &MainWindow::DBRadioGroup2},
      {"CATEGORIE", &MainWindow::EditCATEGORIE},
      {"CEINTURES", &MainWindow::DBRadioGroup4},
      {"CEINTURES", &MainWindow::EditCEINTURES},
      {"SEXE", &MainWindow::DBComboBox4},
      {"ACTUEL", &MainWindow::EditACTUEL},
  };
  return kBindings;
}

void MainWindow::BindBoxes() {
  data::DataSource* source = &DataSource1();
  for (const BoxBinding& binding : BoxBindings()) {
    // The generic lambda is compiled for each box type in the variant, so a new type must offer
    // SetDataSource and SetDataField.
    std::visit(
        [this, source, &binding](auto box) {
          (this->*box)->SetDataSource(source);
          (this->*box)->SetDataField(binding.field);
        },
        binding.box);
  }
  static const members::PhotoDecoder photos;  // stateless, and outlives every window
  DBImage1->SetDecoder(&photos);
  // The grid is bound to the source alone, since its fields come from the columns set in
  // BuildGrid.
  DBGrid1->SetDataSource(source);
}

}  // namespace app

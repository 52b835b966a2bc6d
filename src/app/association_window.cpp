// The association window. Layout in pixels as the program draws it (client area 575 x 399);
// the record commands drive ALPTable1 through DataSource1, the boxes follow it by field name.
#include "app/association_window.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "association/association_schema.h"
#include "app/gradient_tab_bar.h"
#include "data/messages.h"
#include "platform/codepage.h"
#include "platform/regional.h"
#include "ui/db_edit.h"
#include "ui/db_memo.h"

namespace app {
namespace {

// One captioned box of the first page. The caption is UTF-8; the field name binds the box to the
// table and is also its key in edits_. Positions are pixels within the page.
struct Row {
  const char* caption;
  const char* field;
  int top;
  int width;
};

// This list both builds the page and tells NewRecord which fields to clear, so a row added here
// takes part in both. CONTACTS is not in it, as the memo on the second page shows that field. The
// literal split before "copie" is needed: a hex escape takes in every hex digit that follows, and
// c is one.
const Row kRows[] = {
    {"Nom", "TITRE", 12, 300},
    {"N\xC2\xB0 Affiliation", "NUMERO", 34, 169},
    {"Pr\xC3\xA9sident", "PRESIDE", 64, 169},
    {"Vice Pr\xC3\xA9sident", "PRESIDEBIS", 86, 169},
    {"Secr\xC3\xA9taire ", "SECRET", 108, 169},
    {"Secr\xC3\xA9taire Adjoint", "SECRETBIS", 130, 169},
    {"Tr\xC3\xA9sorier", "TRESOR", 152, 169},
    {"Tr\xC3\xA9sorier Adjoint", "TRESORBIS", 174, 169},
    {"Adresse", "ADRESSE", 202, 300},
    {"Code Postal", "CODEPOSTAL", 224, 169},
    {"Ville", "VILLE", 246, 169},
    {"T\xC3\xA9l\xC3\xA9phone", "PHONECLUB", 276, 169},
    {"T\xC3\xA9l\xC3\xA9""copie", "FAXCLUB", 298, 169},
    {"E Mail", "MAILCLUB", 320, 300},
    {"Site Web", "WEBCLUB", 342, 300},
};

// The window's 48 x 48 picture: a plain emblem drawn here.
QPixmap Emblem() {
  // The circle spans 3 to 45 and its pen adds one pixel on each side, so the outline stays inside
  // the 48-pixel square.
  QPixmap pixmap(48, 48);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 48, 48);
  fill.setColorAt(0, QColor(250, 250, 250));
  fill.setColorAt(1, QColor(120, 140, 170));
  p.setBrush(fill);
  p.setPen(QPen(QColor(73, 73, 73), 2));
  p.drawEllipse(3, 3, 42, 42);
  p.setFont(QFont("Arial", 18, QFont::Bold));
  p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, "A");
  return pixmap;
}

// The comparison goes through std::string because == on two char pointers would compare addresses,
// not text. A field that is not in the list gives an empty name.
const char* EditorName(const char* field) {
  for (const association::AssociationField& f : association::AssociationFields())
    if (std::string(f.name) == field) return f.editor;
  return "";
}

}  // namespace

AssociationWindow::AssociationWindow(association::ALPTable& table, AssociationWindowMessages& messages,
                                     const std::function<double()>& clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      table_(table),
      messages_(messages) {
  setObjectName("Form5");
  setWindowTitle(" Association");
  setFont(QFont("MS Sans Serif", 8));
  setFixedSize(575, 399);
  setModal(true);

  // A table that is already open is taken as it is. On a closed one the file name and the fields
  // are filled in only where the caller has set none, and this must happen before Open.
  if (!table_.Active()) {
    if (table_.TableName().empty()) table_.SetTableName(association::kAssociationTableFile);
    if (table_.FieldCount() == 0)
      for (const association::AssociationField& f : association::AssociationFields()) table_.AddField(f.name, data::FieldType::String, f.size);
  }
  source_.SetDataSet(&table_);

  image_ = new QLabel(this);
  image_->setObjectName("Image1");
  image_->setGeometry(16, 16, 48, 48);
  image_->setPixmap(Emblem());
  // A QLabel has no clicked signal, so clicks on the picture are caught in eventFilter.
  image_->installEventFilter(this);

  const char* captions[] = {"Nouveau", "Modifier", "Valider", "Annuler", "Imprimer", "Fermer"};
  // Nouveau and Valider share one place, Modifier and Annuler another; ShowEditButtons keeps one
  // pair visible at a time.
  const int tops[] = {138, 168, 138, 168, 196, 224};
  for (int i = 0; i < 6; ++i) {
    buttons_[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
    buttons_[i]->setObjectName(QString("Button%1").arg(i + 1));
    buttons_[i]->setGeometry(8, tops[i], 81, 25);
    // In a dialog, push buttons are auto-default, so Enter typed in a box would otherwise press
    // one of them.
    buttons_[i]->setAutoDefault(false);
  }
  connect(buttons_[0], &QPushButton::clicked, this, [this] { NewRecord(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { EditRecord(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { SaveRecord(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { CancelEdit(); });
  connect(buttons_[4], &QPushButton::clicked, this, [this] { PrintSheet(); });
  connect(buttons_[5], &QPushButton::clicked, this, [this] { HideWindow(); });

  // Tab widgets take their bar only through a subclass.
  struct SideTabs : QTabWidget {
    // Qt wants the tab bar replaced before any page is added, hence in the constructor.
    explicit SideTabs(QWidget* parent) : QTabWidget(parent) { setTabBar(new GradientTabBar(this)); }
  };
  pages_ = new SideTabs(this);
  pages_->setObjectName("PageControl1");
  pages_->setTabPosition(QTabWidget::West);
  pages_->setGeometry(96, 8, 470, 383);
  auto* fiches = new QWidget;
  fiches->setObjectName("TabSheet1");
  auto* contacts = new QWidget;
  contacts->setObjectName("TabSheet2");
  pages_->addTab(fiches, "Fiches        ");
  pages_->addTab(contacts, "Contacts  ");

  for (const Row& row : kRows) {
    auto* label = new QLabel(QString::fromUtf8(row.caption), fiches);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(0, row.top, 120, 21);
    auto* edit = new ui::DbEdit(fiches);
    edit->SetDataSource(&source_);
    edit->SetDataField(row.field);
    edit->setObjectName(EditorName(row.field));
    edit->setGeometry(128, row.top, row.width, 21);
    // The map only points at the boxes; the page, as their Qt parent, owns them.
    edits_[row.field] = edit;
  }
  memo_ = new ui::DbMemo(contacts);
  memo_->SetCaretAtEnd(true);  // typing adds to the contacts
  memo_->SetDataSource(&source_);
  memo_->SetDataField("CONTACTS");
  memo_->setObjectName("DBMemo1");
  memo_->setTabChangesFocus(false);  // the page's only box: Tab types a tab
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* fill = new QVBoxLayout(contacts);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(memo_);

  // Outside the client area: they take part without being seen.
  editButton_ = new QPushButton(this);
  // EditRecord clicks this button from code, so it must stay connected although it lies beyond the
  // 575-pixel width.
  editButton_->setObjectName("EditButton");
  editButton_->setGeometry(700, 8, 25, 25);
  connect(editButton_, &QPushButton::clicked, this, [this] { source_.GetDataSet()->Edit(); });
  navigator_ = new QWidget(this);
  navigator_->setObjectName("DBNavigator1");
  navigator_->setGeometry(700, 40, 240, 25);
  editExamen_ = new QLineEdit(this);
  editExamen_->setObjectName("EditEXAMEN");
  editExamen_->setGeometry(700, 72, 40, 21);
  editExamen_->setMaxLength(4);

  // The window starts outside edit state, so Nouveau and Modifier show first.
  ShowEditButtons(false);
  table_.Open();  // a missing or unreadable file stops here with the engine's message
  TakeSeasonYear(clock ? clock() : platform::Now());
}

// The table belongs to the caller and may outlive the window, so the source lets go of it here.
AssociationWindow::~AssociationWindow() { source_.SetDataSet(nullptr); }

void AssociationWindow::TakeSeasonYear(double today) {
  // The short date with its four-digit year: the mask keeps the last four characters.
  const std::string date = platform::FormatDate(today);
  // For example 05/03/2026 gives 2026. A date of four characters or fewer is taken whole.
  editExamen_->setText(QString::fromStdString(date.size() > 4 ? date.substr(date.size() - 4) : date));
}

void AssociationWindow::ShowEditButtons(bool editing) {
  buttons_[0]->setVisible(!editing);
  buttons_[1]->setVisible(!editing);
  buttons_[2]->setVisible(editing);
  buttons_[3]->setVisible(editing);
}

void AssociationWindow::Report(const std::exception& error) {
  // Exception texts are in the ANSI code page while QString::fromStdString expects UTF-8; without
  // the conversion accented letters would be garbled.
  messages_.ReportFailure(this, QString::fromStdString(platform::AnsiToUtf8(error.what())));
}

// The club has one record, so Nouveau empties the current one rather than adding a second. Nothing
// is stored until SaveRecord posts it, and CancelEdit can still drop the change.
void AssociationWindow::NewRecord() {
  try {
    table_.Edit();  // on an empty table this inserts
    for (const Row& row : kRows) {
      table_.FieldByName(row.field).Clear();
      edits_[row.field]->Link().Reset();
    }
    // Reached only when every field was cleared; after a failure the buttons stay as they were.
    ShowEditButtons(true);
  } catch (const std::exception& e) {
    Report(e);
  }
}

void AssociationWindow::EditRecord() {
  try {
    // The click runs its handler before returning, so Edit has been called on the table by the
    // time the buttons change.
    editButton_->click();
    ShowEditButtons(true);
  } catch (const std::exception& e) {
    Report(e);
  }
}

void AssociationWindow::SaveRecord() {
  try {
    // Post comes before the switch of buttons, so when it throws, Valider and Annuler stay visible
    // for another try or for giving up.
    table_.Post();
    ShowEditButtons(false);
  } catch (const std::exception& e) {
    Report(e);  // the record stays in edit state
  }
}

void AssociationWindow::CancelEdit() {
  try {
    // As in SaveRecord, the buttons change back only once the table has accepted the call.
    table_.Cancel();
    ShowEditButtons(false);
  } catch (const std::exception& e) {
    Report(e);
  }
}

void AssociationWindow::PrintSheet() {
  std::string text = editExamen_->text().toStdString();
  // The parsed number serves only as a check; OnPrint receives the text as typed. With 2026
  // printing goes ahead, while 20a6 is reported and nothing is printed.
  auto year = platform::ParseInteger(text);
  if (!year) {
    // The error is built but not thrown, so that it takes the same path through Report as the
    // engine's own failures.
    Report(data::DatabaseError(data::FormatMessage(data::Message::InvalidInteger, {text})));
    return;
  }
  try {
    // Without a handler set, Imprimer does nothing.
    if (OnPrint) OnPrint(text);
  } catch (const std::exception& e) {
    Report(e);
  }
}

// Hiding neither posts nor cancels, so an edit under way is still there when the window is shown
// again.
void AssociationWindow::HideWindow() { hide(); }

// QDialog sends both Escape and the close box through reject, so this one override covers them.
void AssociationWindow::reject() { hide(); }

bool AssociationWindow::eventFilter(QObject* watched, QEvent* event) {
  // The release of any mouse button on the picture closes the window, and returning true keeps the
  // event from the label. Everything else goes on to QDialog.
  if (watched == image_ && event->type() == QEvent::MouseButtonRelease) {
    HideWindow();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace app

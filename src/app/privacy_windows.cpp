/*
 * Lists the former members past the keeping time and erases the ticked ones. The number of seasons
 * in the box drives everything: KeepSeasons saves it and Fill rebuilds former_ and the rows from
 * it. EraseTicked turns ticked rows into record numbers through former_, erases them one at a
 * time, then calls Fill again. Rows and former_ must therefore stay in the same order.
 */
#include "app/privacy_windows.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "club/companion_table.h"
#include "club/erasure.h"
#include "club/privacy_texts.h"
#include "platform/codepage.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace texts = club::privacy_texts;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Turns "19870305" into "05/03/1987". Any text that is not 8 characters long gives an empty cell,
// which also keeps substr() within its bounds.
QString Birth(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return {};
  return QString::fromStdString(yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4));
}

}  // namespace

FormerMembersWindow::FormerMembersWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int currentSeason,
                                         QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), currentSeason_(currentSeason) {
  setObjectName(QStringLiteral("AnciensForm"));
  setWindowTitle(Utf8(texts::kFormerMembersTitle));
  resize(560, 460);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Utf8(texts::kSeasonsKept), this));
  EditSAISONS = new QSpinBox(this);
  EditSAISONS->setObjectName(QStringLiteral("EditSAISONS"));
  EditSAISONS->setRange(1, 100);
  top->addWidget(EditSAISONS);
  top->addStretch(1);
  layout->addLayout(top);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  layout->addWidget(Label1);
  ListeAnciens = new QTreeWidget(this);
  ListeAnciens->setObjectName(QStringLiteral("ListeAnciens"));
  ListeAnciens->setRootIsDecorated(false);
  ListeAnciens->setHeaderLabels({Utf8("Nom"), Utf8("Naissance"), Utf8(texts::kLastSeason), Utf8("Fiche")});
  layout->addWidget(ListeAnciens, 1);
  Progression = new QProgressBar(this);
  Progression->setObjectName(QStringLiteral("Progression"));
  Progression->setVisible(false);
  layout->addWidget(Progression);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ButtonEffacer = new QPushButton(Utf8(texts::kEraseTicked), this);
  ButtonEffacer->setObjectName(QStringLiteral("ButtonEffacer"));
  ButtonFermer = new QPushButton(Utf8(texts::kClose), this);
  ButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
  buttons->addWidget(ButtonEffacer);
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);

  // When the file cannot be read, the default settings stay in use and the window still opens,
  // with the reason in Label1.
  club::RetentionSettings settings;
  try {
    settings = club::ReadRetentionSettings(folder_);
  } catch (const std::exception& e) {
    Label1->setText(QString::fromUtf8(e.what()));
  }
  // Set before valueChanged is connected, so opening the window does not write the settings back.
  // The spin box holds the value within 1 to 100.
  EditSAISONS->setValue(settings.seasons);
  Fill();
  connect(EditSAISONS, qOverload<int>(&QSpinBox::valueChanged), this, [this](int n) { KeepSeasons(n); });
  connect(ButtonEffacer, &QPushButton::clicked, this, [this] { EraseTicked(); });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::accept);
}

// Both the rows and former_ are emptied first, so a failed read leaves no row without its entry.
void FormerMembersWindow::Fill() {
  ListeAnciens->clear();
  former_.clear();
  try {
    // The names are stored in the member table's code page, which is needed to show them as UTF-8.
    codePage_ = club::MemberTable(folder_, false).CodePage();
    former_ = club::FormerMembers(folder_, EditSAISONS->value(), currentSeason_);
  } catch (const std::exception& e) {
    Label1->setText(QString::fromUtf8(e.what()));
    return;
  }
  // Row i is former_[i]. EraseTicked relies on this, so the tree must not be sorted or filtered
  // without carrying the record number in the item.
  for (const club::FormerMember& m : former_) {
    const QString name = QString::fromStdString(platform::ToUtf8(codePage_, m.fingerprint.surname) + " " +
                                                platform::ToUtf8(codePage_, m.fingerprint.firstName));
    auto* item = new QTreeWidgetItem(ListeAnciens, {name, Birth(m.fingerprint.birth),
                                                    QString::number(m.lastSeason), QString::number(m.recNo)});
    item->setCheckState(0, Qt::Unchecked);
  }
  ListeAnciens->resizeColumnToContents(0);  // the names whole, before the narrow columns
  ButtonEffacer->setEnabled(!former_.empty());
}

void FormerMembersWindow::KeepSeasons(int seasons) {
  try {
    // Read again before writing, so that only the number of seasons changes in what is saved.
    club::RetentionSettings settings = club::ReadRetentionSettings(folder_);
    settings.seasons = seasons;
    club::WriteRetentionSettings(folder_, settings);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  // Runs even when saving failed: the list follows the number in the box, not the one in the file.
  Fill();
}

void FormerMembersWindow::EraseTicked() {
  // The record numbers are gathered before the first erasure, so the loop depends on neither the
  // rows nor former_.
  std::vector<int32_t> ticked;
  for (int i = 0; i < ListeAnciens->topLevelItemCount(); ++i)
    if (ListeAnciens->topLevelItem(i)->checkState(0) == Qt::Checked) ticked.push_back(former_[static_cast<size_t>(i)].recNo);
  if (ticked.empty()) {
    dialogs_.Inform(this, Utf8(texts::kNothingToErase));
    return;
  }
  if (!dialogs_.AskNoByDefault(this, Utf8(texts::kAskEraseTicked).replace("%1", QString::number(ticked.size())))) return;
  int done = 0;
  Progression->setRange(0, static_cast<int>(ticked.size()));
  Progression->setValue(0);
  Progression->setVisible(true);
  // Stays disabled during the run; Fill enables it again if former members remain.
  ButtonEffacer->setEnabled(false);
  try {
    for (int32_t recNo : ticked) {
      club::EraseMember(folder_, recNo);
      ++done;
      // Set after each success and not at the end, so Erased() is true even if a later member
      // fails.
      erased_ = true;
      Progression->setValue(done);
      // Lets the progress bar repaint while clicks and keys wait, so the window cannot be closed
      // or the seasons changed halfway through.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  } catch (const std::exception& e) {
    // An exception stops the run, but the members before it stay erased. If the third of five
    // fails, the error is shown and then the message counts 2.
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  Progression->setVisible(false);
  if (done > 0) dialogs_.Inform(this, Utf8(texts::kTickedErased).replace("%1", QString::number(done)));
  Fill();
}

}  // namespace app

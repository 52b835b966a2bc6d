/*
 * Ties a combo box to a text link in two styles, one with a line edit and one limited to the
 * listed items. Typed text, chosen items and picked completions all end in the link's TextEdited,
 * while link changes come back through ShowLinkText. The items are kept twice, as ANSI strings in
 * items_ and as Qt rows in the same order, so a row number indexes both. The showing_ flag marks
 * changes the box makes itself, and Chosen ignores those.
 */
#include "ui/db_combo_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>
#include <QLineEdit>
#include <algorithm>

#include "ui/ansi_text.h"
#include "ui/db_edit.h"
#include "ui/text_box_keys.h"
#include "ui/typed_text.h"
#include "platform/locale.h"

namespace ui {

DbComboBox::DbComboBox(ComboStyle style, QWidget* parent) : MatchingComboBox(parent), style_(style) {
  setEditable(style_ == ComboStyle::kDropDown);
  setInsertPolicy(QComboBox::NoInsert);
  if (QLineEdit* edit = lineEdit()) {
    setCompleter(nullptr);  // what is typed is what is stored
    // Qt emits textEdited for the user's edits and not for setText, so showing the link's text
    // does not come back here as typing.
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
      if (auto ansi = TakeTyped(*edit, text, FromAnsi(link_.Text()), link_.GetDataSet())) link_.TextEdited(*ansi);
    });
  }
  link_.OnTextChanged = [this](const std::string& text) { ShowLinkText(text); };
  link_.OnSelectAll = [this] {
    if (QLineEdit* edit = lineEdit()) edit->selectAll();
  };
  link_.OnActiveChange = [this] {
    // A limit of zero or less means none is set, and the box falls back to Qt's own default of
    // 32767.
    if (QLineEdit* edit = lineEdit()) edit->setMaxLength(link_.MaxLength() > 0 ? link_.MaxLength() : 32767);
  };
  connect(this, &QComboBox::activated, this, &DbComboBox::Chosen);
}

void DbComboBox::SetDataField(std::string field) {
  link_.SetFieldName(std::move(field));
  // Called by hand so that the length limit matches the new field at once.
  if (link_.OnActiveChange) link_.OnActiveChange();
}

void DbComboBox::SetItems(std::vector<std::string> items, bool sorted) {
  if (sorted)
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
      return platform::AnsiCompare(a, b, true) < 0;
    });
  items_ = std::move(items);
  // Filling an empty combo can make its first item current, so the link's text is shown again once
  // the rows are in.
  showing_ = true;
  clear();
  for (const std::string& item : items_) addItem(FromAnsi(item));
  showing_ = false;
  ShowLinkText(link_.Text());
}

void DbComboBox::SetCompletions(const std::vector<std::string>& texts) {
  QLineEdit* edit = lineEdit();
  if (edit == nullptr) return;
  QStringList shown;
  for (const std::string& text : texts) shown << FromAnsi(text);
  // The completer is built on the first call; later calls just replace its list of strings.
  if (completer() == nullptr) {
    auto* completer = new QCompleter(this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setModel(new QStringListModel(completer));
    // Not the combo's own completer, which would write into the box behind the link's back:
    // a chosen text is typed, as if the user had typed it.
    setCompleter(completer);
    disconnect(completer, nullptr, edit, nullptr);
    disconnect(completer, nullptr, this, nullptr);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this, edit](const QString& text) {
      // The link takes the text first; if the record cannot change, the box keeps what it had.
      if (TypeText(text)) edit->setText(text);
    });
  }
  static_cast<QStringListModel*>(completer()->model())->setStringList(shown);
}

bool DbComboBox::TypeText(const QString& text) {
  // The order matters: the dataset must be in edit state before the link is given new text.
  if (!link_.CanModify() || !link_.Edit()) return false;
  link_.TextEdited(ToAnsi(text));
  return true;
}

void DbComboBox::ShowLinkText(const std::string& text) {
  showing_ = true;
  if (QLineEdit* edit = lineEdit()) {
    ShowTextKeepingCaret(*edit, FromAnsi(text));
  } else {
    // The first equal item wins. With items A and B, the text B gives index 1, while C leaves -1,
    // which clears the selection.
    int found = -1;
    for (size_t i = 0; i < items_.size() && found < 0; ++i)
      if (platform::AnsiCompare(items_[i], text, true) == 0) found = static_cast<int>(i);
    setCurrentIndex(found);
  }
  showing_ = false;
}

void DbComboBox::Chosen(int index) {
  // The range check guards the lookup in items_, which is not the list Qt took the index from.
  if (showing_ || index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  if (link_.CanModify() && link_.Edit())
    link_.TextEdited(items_[static_cast<size_t>(index)]);
  else
    ShowLinkText(link_.Text());  // the choice does not stand
}

bool DbComboBox::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && LeaveShortcutToWindow(*static_cast<QKeyEvent*>(event)))
    return QWidget::event(event);
  return QComboBox::event(event);
}

void DbComboBox::keyPressEvent(QKeyEvent* event) {
  if (style_ == ComboStyle::kDropDownList) {
    if (event->key() == Qt::Key_Escape) {
      link_.Escape();
      event->accept();
      return;
    }
    QComboBox::keyPressEvent(event);  // choosing by keys goes through activated
    return;
  }
  QLineEdit* edit = lineEdit();
  // With a selection, the key acts from the selection's start, since typing replaces the selected
  // text.
  int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  PressKey(link_, filter_, *event, caret, false, [this](QKeyEvent* e) { QComboBox::keyPressEvent(e); });
}

void DbComboBox::focusInEvent(QFocusEvent* event) {
  link_.SetFocused(true);
  QComboBox::focusInEvent(event);
}

void DbComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Leaving now would end the link's focus handling while the user is still choosing from the
  // list.
  if (view() && view()->isVisible()) return;  // the opened list took the focus
  LeaveBox(*this, link_);
}

}  // namespace ui

#include "ui/locate_edit.h"

#include "ui/ansi_text.h"
#include "ui/typed_text.h"
#include "platform/locale.h"

namespace ui {

LocateEdit::LocateEdit(QWidget* parent) : QLineEdit(parent) {
  link_.OnDataChange = [this] { ShowField(); };
  link_.OnActiveChange = [this] { ShowField(); };
  // textEdited is emitted for user edits only, so the setText calls in ShowField and Search start
  // no further search.
  connect(this, &QLineEdit::textEdited, this, &LocateEdit::Search);
}

void LocateEdit::ShowField() {
  if (hasFocus()) return;  // what the user types stays
  data::Field* field = link_.GetField();
  std::string text = field ? field->DisplayText() : std::string();
  if (charCase_ == controls::CharCase::Upper) text = platform::AnsiUpperCase(text);
  setText(FromAnsi(text));
  selectAll();
  shown_ = this->text();
}

void LocateEdit::Search(const QString& typed) {
  // A pasted "L’ADOUR" searches for the "L'ADOUR" the table can hold.
  std::optional<std::string> fitted = TakeTyped(*this, typed, shown_, link_.GetDataSet());
  shown_ = this->text();
  if (!fitted) return;
  std::string text = *fitted;
  if (charCase_ == controls::CharCase::Upper) {
    std::string upper = platform::AnsiUpperCase(text);
    if (upper != text) {
      int caret = cursorPosition();
      setText(FromAnsi(upper));
      setCursorPosition(caret);
      text = upper;
      shown_ = this->text();
    }
  }
  data::DataSet* dataset = link_.GetDataSet();
  if (!dataset || !link_.Active() || link_.FieldName().empty()) return;
  found_ = dataset->Locate(link_.FieldName(), data::Value{text}, data::LocateOptions{true, true});
  // Surnames are kept in capitals: what is typed in lower case is looked for in capitals too,
  // after the text as typed (which another program may have stored).
  if (!found_) {
    const std::string upper = platform::AnsiUpperCase(text);
    if (upper != text) found_ = dataset->Locate(link_.FieldName(), data::Value{upper}, data::LocateOptions{true, true});
  }
}

void LocateEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  selectAll();
  shown_ = text();
}

void LocateEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  ShowField();
}

}  // namespace ui

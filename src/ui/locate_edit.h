// The search box: bound to one field of a data source. Without the focus it shows that
// field's text for the active record, all selected; with the focus every change of its text
// locates the first record whose field begins with it (ignoring case), and its own text is
// never replaced. No record found leaves the active record where it is.
#pragma once

#include <QLineEdit>
#include <QString>
#include <string>

#include "data/data_source.h"
#include "controls/text_control_link.h"

namespace ui {

class LocateEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit LocateEdit(QWidget* parent = nullptr);

  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetDataField(std::string field) { link_.SetFieldName(std::move(field)); }
  // Capitals: the box shows and searches what is typed in capitals.
  void SetCharCase(controls::CharCase charCase) { charCase_ = charCase; }
  // The last search's outcome.
  bool LastFound() const { return found_; }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowField();
  void Search(const QString& text);

  data::FieldDataLink link_;
  controls::CharCase charCase_ = controls::CharCase::Normal;
  bool found_ = false;
  QString shown_;  // the text before the user's change
};

}  // namespace ui

// The data-aware radio group over a RadioGroupLink: one button per item in `columns` columns,
// the field's text choosing the button.
#pragma once

#include <QGroupBox>
#include <string>
#include <vector>

#include "controls/radio_group_link.h"

class QAbstractButton;
class QButtonGroup;
class QGridLayout;

namespace ui {

class DbRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit DbRadioGroup(const QString& caption = {}, QWidget* parent = nullptr);

  controls::RadioGroupLink& Link() { return link_; }
  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetDataField(std::string field) { link_.SetFieldName(std::move(field)); }
  // ANSI items, one button each, laid out column by column.
  void SetItems(std::vector<std::string> items, int columns = 1);
  int ItemIndex() const { return link_.ItemIndex(); }
  QAbstractButton* Button(int index) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowIndex(int index);

  controls::RadioGroupLink link_;
  QButtonGroup* buttons_;
  QGridLayout* layout_;
};

}  // namespace ui

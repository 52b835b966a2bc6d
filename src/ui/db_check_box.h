// The data-aware check box over a CheckBoxLink: ticked, cleared or greyed as the field says.
#pragma once

#include <QCheckBox>
#include <string>

#include "controls/check_box_link.h"

namespace ui {

class DbCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit DbCheckBox(const QString& caption = {}, QWidget* parent = nullptr);

  controls::CheckBoxLink& Link() { return link_; }
  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetDataField(std::string field) { link_.SetFieldName(std::move(field)); }

 protected:
  void nextCheckState() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowState(controls::CheckState state);

  controls::CheckBoxLink link_;
};

}  // namespace ui

// The association window's failures reported as every other window's: through the
// application's error handler, in the box titled " TATAMIX 2.0".
#pragma once

#include <filesystem>
#include <memory>

#include "association/alp_table.h"
#include "app/association_window.h"

namespace ui {
class ErrorHandler;
}  // namespace ui

namespace app {


class AssociationMessages : public app::AssociationWindowMessages {
 public:
  explicit AssociationMessages(ui::ErrorHandler& errors) : errors_(errors) {}
  AssociationMessages(const AssociationMessages&) = delete;
  AssociationMessages& operator=(const AssociationMessages&) = delete;

  void ReportFailure(QWidget* parent, const QString& text) override;

 private:
  ui::ErrorHandler& errors_;
};

// The association table for the window: "Tatamix.db" in `dataFolder` (the current folder when
// it is empty), its fields added by the window.
std::unique_ptr<association::ALPTable> AssociationTable(const std::filesystem::path& dataFolder);

}  // namespace app

#include "app/association_messages.h"

#include "ui/error_handler.h"
#include "association/association_schema.h"

namespace app {

void AssociationMessages::ReportFailure(QWidget* parent, const QString& text) {
  errors_.Report(parent, text);  // the full-stop rule of every failure report
}

std::unique_ptr<association::ALPTable> AssociationTable(const std::filesystem::path& dataFolder) {
  auto table = std::make_unique<association::ALPTable>();
  table->SetTableName(association::kAssociationTableFile);
  if (!dataFolder.empty()) {
    // An absolute folder always holds a separator, so the table joins it to the file name.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(dataFolder, ec);
    table->SetDatabaseName((ec ? dataFolder : folder).string());
  }
  return table;
}

}  // namespace app

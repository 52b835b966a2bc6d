// The association table "Tatamix.db": its sixteen text fields, the boxes of the association
// window that edit them, and the creation of a new table holding one blank record.
#pragma once

#include <filesystem>
#include <vector>

#include "association/alp_result.h"

namespace association {

constexpr const char* kAssociationTableFile = "Tatamix.db";

struct AssociationField {
  const char* name;    // field name in the table
  int size;            // characters
  const char* editor;  // the window's box for it
};

// TITRE, NUMERO, ..., WEBCLUB, CONTACTS, in table order.
const std::vector<AssociationField>& AssociationFields();

// Creates a new association table at `path` (a Paradox 7 table with the sixteen fields and one
// blank record). kCannotOpen when the file exists or cannot be created.
AlpResult CreateAssociationFile(const std::filesystem::path& path);

}  // namespace association

/*
 * Holds the field list of the association table and creates new table files from it.
 * CreateAssociationFile turns each entry into a Paradox column, so the list decides the layout of
 * new files.
 */
#include "association/association_schema.h"

#include "association/paradox_create.h"

namespace association {

// Built on the first call and shared. Changing the order or a size affects only files created
// afterwards.
const std::vector<AssociationField>& AssociationFields() {
  static const std::vector<AssociationField> fields = {
      {"TITRE", 250, "EditNOM"},
      {"NUMERO", 20, "EditNUMERO"},
      {"PRESIDE", 150, "EditPRESIDENT"},
      {"PRESIDEBIS", 150, "EditPRESIDENTBIS"},
      {"SECRET", 150, "EditSECRETAIRE"},
      {"SECRETBIS", 150, "EditSECRETAIREBIS"},
      {"TRESOR", 150, "EditTRESORIER"},
      {"TRESORBIS", 150, "EditTRESORIERBIS"},
      {"ADRESSE", 150, "EditADRESSE"},
      {"CODEPOSTAL", 5, "EditPOSTAL"},
      {"VILLE", 30, "EditVILLE"},
      {"PHONECLUB", 10, "EditPHONE"},
      {"FAXCLUB", 10, "EditFAX"},
      {"MAILCLUB", 75, "EditMAIL"},
      {"WEBCLUB", 150, "EditWEB"},
      {"CONTACTS", 250, "DBMemo1"},
  };
  return fields;
}

AlpResult CreateAssociationFile(const std::filesystem::path& path) {
  std::vector<ParadoxFieldSpec> specs;
  // Each field becomes an alpha column whose length is its size, so CODEPOSTAL takes 5; the editor
  // name is not stored.
  for (const AssociationField& f : AssociationFields()) specs.push_back({f.name, paradox_type::kAlpha, f.size});
  return CreateParadoxTable(path, specs, 1);
}

}  // namespace association

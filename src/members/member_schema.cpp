// The member table's schema. Floating fields keep two decimals in ten characters, which
// holds fees, weights and totals well beyond what a club sees; the height has four digits.
#include "members/member_schema.h"

namespace members {
namespace {

// Ties the text kind to the letter C and zero decimals, so a row cannot mix them.
constexpr MemberField Text(std::string_view name, int width) { return {name, FieldKind::kText, 'C', width, 0}; }
constexpr MemberField Floating(std::string_view name) { return {name, FieldKind::kFloating, 'N', 10, 2}; }

// The array length is fixed by kMemberFieldCount: one row too many does not compile, but one too
// few leaves a blank entry at the end, so the constant has to change together with the rows.
constexpr std::array<MemberField, kMemberFieldCount> kFields = {{
    Text("NOM", 100),
    Text("PRENOM", 100),
    {"NAISSANCE", FieldKind::kDate, 'D', 8, 0},
    Text("NATION", 50),
    Text("PROFESSION", 75),
    {"TAILLE", FieldKind::kSmallInteger, 'N', 4, 0},
    Floating("POIDS"),
    Text("ADRESSE", 240),
    Text("CODE", 5),
    Text("VILLE", 75),
    Text("PHONE", 10),
    Text("FAX", 10),
    Text("MAIL", 150),
    {"IMAGEKAR", FieldKind::kBlob, 'B', 10, 0},
    Text("PHOTOS", 50),
    Text("CERTIFICAT", 50),
    Text("AUTORISAT1", 50),
    Text("AUTORISAT2", 50),
    Text("MUTUELLE", 50),
    Floating("COTENFANT"),
    Floating("COTADULTE"),
    Floating("LICENCE"),
    Floating("FORFAIT"),
    Floating("PASSEPORT"),
    Floating("REDUCTION"),
    Floating("TOTAL"),
    {"CONTACTS", FieldKind::kMemo, 'M', 10, 0},
    {"RESULTATS", FieldKind::kMemo, 'M', 10, 0},
    Text("SAISON", 10),
    Text("CATEGORIE", 245),
    Text("CEINTURES", 245),
    Text("PRATIQUE", 100),
    Text("SEXE", 50),
    Floating("ACTUEL"),
    Text("NUMERO", 50),
}};

}  // namespace

const std::array<MemberField, kMemberFieldCount>& MemberFields() { return kFields; }

// Compares names exactly, case included. The pointer leads into the static table, so it stays
// valid for the whole run and is not the caller's to free.
const MemberField* FindMemberField(std::string_view name) {
  for (const MemberField& f : kFields)
    if (f.name == name) return &f;
  return nullptr;
}

// Adds the fields in the order of kFields, so that order is also their order in a new table. The
// version is derived from kMemberTableLevel, the same level the views are configured with.
dbf::DbfFieldDefs MemberFieldDefs() {
  dbf::DbfFieldDefs defs;
  defs.SetVersion(dbf::VersionFromTableLevel(kMemberTableLevel));
  for (const MemberField& f : kFields) defs.Add(std::string(f.name), f.letter, f.width, f.decimals);
  return defs;
}

}  // namespace members

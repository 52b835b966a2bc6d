// The labels are written in UTF-8 here and turned into ANSI once.
#include "members/member_sheet.h"

#include <array>
#include <cerrno>
#include <fstream>

#include "members/member_messages.h"
#include "platform/codepage.h"
#include "platform/file_place.h"
#include "platform/locale.h"

namespace members {
namespace {

// What is done to a box text on its line: the unit suffixes add a blank and a unit after it, while
// kCapitals adds nothing and changes the text itself.
enum class Suffix { kNone, kCm, kKg, kEuro, kCapitals };

struct SheetLine {
  const char* label;  // nullptr: an empty line
  const char* field;  // nullptr: the label alone
  Suffix suffix = Suffix::kNone;
};

// The rows stand in sheet order. The size 37 is fixed by hand: a row too many does not compile,
// but a row too few leaves a zeroed entry at the end, which comes out as an empty line.
constexpr std::array<SheetLine, 37> kLines = {{
    {"Nom : ", "NOM"},
    {"Prénom : ", "PRENOM"},
    {"Date de naissance : ", "NAISSANCE"},
    {"Sexe : ", "SEXE"},
    {"Nationalité : ", "NATION"},
    {"Profession : ", "PROFESSION"},
    {"Adresse : ", "ADRESSE"},
    {"Code postal : ", "CODE"},
    {"Ville : ", "VILLE"},
    {"Téléphone : ", "PHONE"},
    {"Télécopie : ", "FAX"},
    {"E Mail : ", "MAIL"},
    {"Contacts : ", "CONTACTS"},
    {nullptr, nullptr},
    {"Année : ", "SAISON"},
    {"Taille : ", "TAILLE", Suffix::kCm},
    {"Poids acuel : ", "ACTUEL", Suffix::kKg},  // the label is spelled so
    {"Poids idéal : ", "POIDS", Suffix::kKg},
    {"Catégorie : ", "CATEGORIE", Suffix::kCapitals},
    {"Ceinture : ", "CEINTURES", Suffix::kCapitals},
    {nullptr, nullptr},
    {"Cotisation enfants : ", "COTENFANT", Suffix::kEuro},
    {"Cotisation adultes : ", "COTADULTE", Suffix::kEuro},
    {"Licence fédérale : ", "LICENCE", Suffix::kEuro},
    {"Forfait ligue : ", "FORFAIT", Suffix::kEuro},
    {"Passeport sportif : ", "PASSEPORT", Suffix::kEuro},
    {"Réduction : ", "REDUCTION", Suffix::kEuro},
    {"Total : ", "TOTAL", Suffix::kEuro},
    {nullptr, nullptr},
    {"2 photos d' identité : ", "PHOTOS"},
    {"Certificat médical de moins de 3 mois : ", "CERTIFICAT"},
    {"Autorisation parentale pour les mineurs : ", "AUTORISAT1"},
    {"Autorisation de compétition pour les mineurs : ", "AUTORISAT2"},
    {"Mutuelle complémentaire facultative : ", "MUTUELLE"},
    {nullptr, nullptr},
    {"RESULTATS ", nullptr},
    {"", "RESULTATS"},
}};

// Converted on the first call and kept for later ones. Entry i belongs to kLines[i]; a row without
// a label keeps the empty string, so the two arrays stay in step.
const std::array<std::string, kLines.size()>& AnsiLabels() {
  static const auto labels = [] {
    std::array<std::string, kLines.size()> out;
    for (size_t i = 0; i < kLines.size(); ++i)
      if (kLines[i].label) out[i] = platform::Utf8ToAnsi(kLines[i].label);
    return out;
  }();
  return labels;
}

}  // namespace

// Each row appends its label, then the box text with its suffix, so TAILLE holding "180" gives
// "Taille : 180 cm". An empty box still gets its unit.
std::string BuildMemberSheet(const BoxTexts& boxes) {
  const auto& labels = AnsiLabels();
  std::string sheet;
  for (size_t i = 0; i < kLines.size(); ++i) {
    const SheetLine& line = kLines[i];
    sheet += labels[i];
    if (line.field) {
      std::string value = boxes.Text(line.field);
      switch (line.suffix) {
        case Suffix::kNone: sheet += value; break;
        case Suffix::kCm: sheet += value + " cm"; break;
        case Suffix::kKg: sheet += value + " kg"; break;
        case Suffix::kEuro: sheet += value + ' ' + kEuroSign; break;
        case Suffix::kCapitals: sheet += platform::AnsiUpperCase(value); break;
      }
    }
    // The break goes between lines, 36 for the 37 rows, so the results memo ends the sheet without
    // one added.
    if (i + 1 < kLines.size()) sheet += "\r\n";
  }
  return sheet;
}

std::string SheetFileName(std::string_view surname, std::string_view firstName) {
  std::string name(surname);
  name += ' ';
  name += firstName;
  name += ".txt";
  return name;
}

bool IsBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // Without the cast, accented ANSI letters would be refused where char is signed: 0xE9 would be
    // -23, below 32.
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::filesystem::path SaveMemberSheet(const std::filesystem::path& folder, std::string_view surname,
                                      std::string_view firstName, std::string_view sheet) {
  std::string ansiName = SheetFileName(surname, firstName);
  // Checked before the join, because a separator in a name would lead into another folder and an
  // absolute name would replace `folder` altogether. A surname "A/B" stops here.
  if (!IsBareFileName(ansiName)) throw MemberError(FormatMessage(MemberMessage::kCannotCreateFile, ansiName));
  std::filesystem::path path = folder / std::filesystem::path(platform::AnsiToUtf8(ansiName));
  try {
    // A failed write gives the same message as a refused name; exceptions other than FileError
    // pass through unchanged.
    platform::WriteFileAside(path, sheet);
  } catch (const platform::FileError&) {
    throw MemberError(FormatMessage(MemberMessage::kCannotCreateFile, ansiName));
  }
  return path;
}

}  // namespace members

// Demo members. Names are drawn from short lists of common French first names and
// invented surnames, so any resemblance to a real member is chance.
#include <array>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/admin_command.h"
#include "admin/demo_members.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace admin {
namespace {

// Fills a member table with made-up rows drawn from a single seeded generator. For each member,
// AppendDemoMembers clears one shared record buffer, has a Filler write the fields into it by
// name, and then appends it. Memo texts and photos take another path: they go into the memo file
// at once and the record keeps their block number. Season and age are drawn early and decide
// category, fees and papers. Since all draws share the generator, adding or moving one changes
// what the same seed produces afterwards.
const std::vector<std::string> kSurnames = {
    "Aubertin", "Baudrier", "Besnardot", "Chambelland", "Courtejoie", "Dauvergne", "Delorbe", "Desmarolles",
    "Estebanne", "Fauconnet", "Ferrandel", "Gaudichon", "Giraudeau", "Hautecourt", "Jolibert", "Lachenaie",
    "Lagrenée", "Lemarquis", "Maréchaux", "Montbazet", "Noirclerc", "Peyrelade", "Quintavel", "Rochemaure",
    "Saint-Aubrac", "Tessendier", "Valmorel", "Vernadeau", "Étiennot", "Ébrardin"};
const std::vector<std::string> kMaleNames = {"Julien", "Théo", "Mathis", "Lucas", "Hugo", "Antoine", "Rémi",
                                             "François", "Jérôme", "Noël", "Gaël", "Loïc"};
const std::vector<std::string> kFemaleNames = {"Léa", "Chloé", "Camille", "Manon", "Inès", "Zoé", "Hélène",
                                               "Margaux", "Océane", "Émilie", "Anaïs", "Noémie"};
const std::vector<std::string> kNations = {"Française  ", "Française  ", "Française  ", "Française  ",
                                           "Belge ", "Portugaise ", "Italienne ", "Marocaine "};
const std::vector<std::string> kProfessions = {"Étudiant ", "Lycéen ", "Collégien ", "Écolier ", "Infirmière ",
                                               "Électricien ", "Comptable ", "Enseignant ", "Boulanger ", "Retraité "};
const std::vector<std::string> kStreets = {"rue des Lilas", "avenue Jean Jaurès", "impasse des Tilleuls",
                                           "boulevard de la Liberté", "chemin du Moulin", "place de l'Église",
                                           "allée des Érables", "rue Pasteur"};
struct Town {
  const char* name;
  const char* code;
};
const std::vector<Town> kTowns = {{"ABBEVILLE", "80100"}, {"BEAUVAIS", "60000"}, {"CHARTRES", "28000"},
                                  {"DOUAI", "59500"},     {"EPERNAY", "51200"},  {"LISIEUX", "14100"},
                                  {"MONTARGIS", "45200"}, {"SENLIS", "60300"}};
// The order is the rank: AppendDemoMembers computes an index into this list and caps it at 10, the
// last entry, so a shorter list would be read past its end.
const std::vector<std::string> kBelts = {"Blanches", "Blanches jaunes", "Jaunes", "Jaunes oranges", "Oranges",
                                         "Oranges vertes", "Vertes", "Vertes bleues", "Bleues", "Marrons", "Noires"};
const std::vector<std::string> kCompetitions = {"coupe départementale", "championnat régional", "open de la ligue",
                                                "interclubs", "tournoi de Noël"};

// Age category for the season starting in `season`.
std::string Category(int age) {
  // The tests run upwards, so each one takes just the ages the previous ones left: 8 and 9 are
  // Pupilles, and 40 or more falls through to the last line.
  if (age <= 6) return "Poussins 1";
  if (age <= 7) return "Poussins 2";
  if (age <= 9) return "Pupilles";
  if (age <= 11) return "Benjamins";
  if (age <= 13) return "Minimes";
  if (age <= 15) return "Cadets";
  if (age <= 17) return "Juniors";
  if (age <= 39) return "Séniors";
  return "Vétérans";
}

// Accented letters are several bytes in UTF-8, so they are swapped as whole strings before the
// plain letters are raised byte by byte: Lagrenée becomes LAGRENÉE. An accented small letter
// without a pair here stays small.
std::string Upper(std::string s) {
  // The surname box stores capitals; the demo names' accents are only on a few letters.
  const std::pair<const char*, const char*> accents[] = {{"é", "É"}, {"è", "È"}, {"œ", "Œ"}, {"ë", "Ë"}};
  for (auto [lower, upper] : accents)
    for (size_t at; (at = s.find(lower)) != std::string::npos;) s.replace(at, std::string(lower).size(), upper);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Makes a name fit for a mail address: Étiennot gives etiennot and Saint-Aubrac gives
// saint-aubrac. A new name with another accented letter needs a pair here, or that letter vanishes
// from the address.
std::string Ascii(std::string s) {
  const std::pair<const char*, const char*> plain[] = {{"é", "e"}, {"è", "e"}, {"ë", "e"}, {"ï", "i"}, {"ô", "o"},
                                                       {"œ", "oe"}, {"ç", "c"}, {"É", "e"}, {"Œ", "oe"}};
  for (auto [from, to] : plain)
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::string(from).size(), to);
  std::string out;
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || c == '-') out += c;
  }
  return out;
}

// Writes typed values into the caller's record buffer, finding the fields by name. It holds
// references, so the table and the buffer must outlive it.
class Filler {
 public:
  Filler(dbf::DbfFile& table, std::vector<uint8_t>& record) : table_(table), record_(record) {}

  void Text(const char* field, const std::string& utf8) {
    dbf::FieldValue v = Utf8ToTableText(table_, utf8);
    Set(field, dbf::ftString, &v);
  }
  void Number(const char* field, double value) {
    dbf::FieldValue v = value;
    Set(field, dbf::ftFloat, &v);
  }
  void Integer(const char* field, int32_t value) {
    dbf::FieldValue v = value;
    Set(field, dbf::ftSmallint, &v);
  }
  void Date(const char* field, int year, int month, int day) {
    dbf::FieldValue v = dbf::DateTimeToDays(platform::EncodeDate(year, month, day));
    Set(field, dbf::ftDate, &v);
  }
  // The bytes are written as they come, so text must be converted to the table's encoding
  // beforehand, while a JPEG passes unchanged. WriteMemo reports the block through its first
  // argument; if that stays 0, the field is set to null.
  void Memo(const char* field, const std::string& bytes) {
    int32_t block = 0;
    table_.GetMemoFile()->WriteMemo(block, 0, bytes);
    dbf::FieldValue v = block;
    Set(field, dbf::ftMemo, block > 0 ? &v : nullptr);
  }

 private:
  // All the typed setters end here. A name the table lacks throws at once, which keeps a negative
  // index away from SetFieldValue.
  void Set(const char* field, dbf::FieldType type, const dbf::FieldValue* v) {
    int index = table_.FieldIndex(field);
    if (index < 0) throw std::logic_error(std::string("member field missing: ") + field);
    table_.SetFieldValue(index, type, record_.data(), v);
  }

  dbf::DbfFile& table_;
  std::vector<uint8_t>& record_;
};

}  // namespace

void AppendDemoMembers(dbf::DbfFile& table, int count, uint32_t seed, const std::function<void(int)>& appended) {
  // Checked before the first append, because Filler::Memo uses the memo file without testing it.
  if (table.GetMemoFile() == nullptr) throw std::logic_error("member table without memo file");
  std::mt19937 rng(seed);
  auto pick = [&](const auto& list) -> const auto& { return list[rng() % list.size()]; };
  // Both ends are included, hence the + 1: between(1, 12) takes the remainder by 12 and yields 1
  // to 12. low must not exceed high; with high = low - 1 the divisor would be zero.
  auto between = [&](int low, int high) { return low + static_cast<int>(rng() % static_cast<uint32_t>(high - low + 1)); };
  auto yes = [&](int percent) { return between(1, 100) <= percent; };
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));

  for (int i = 0; i < count; ++i) {
    // The buffer is reused, so without this a member with no FAX or RESULTATS would inherit the
    // previous member's.
    table.InitRecord(record.data());
    Filler f(table, record);
    bool female = yes(40);
    std::string surname = pick(kSurnames);
    std::string first = female ? pick(kFemaleNames) : pick(kMaleNames);
    int season = between(2000, 2025);
    // Gives ages from 5 to 60: season 2010 allows birth years 1950 to 2005.
    int birthYear = between(season - 60, season - 5);
    int age = season - birthYear;
    int height = age < 14 ? between(110, 165) : between(150, 195);
    // The height is in centimetres, so the division by 10000 brings its square to square metres:
    // 170 gives 28900 * 21.75 / 10000 = 62.86.
    double ideal = height * height * 21.75 / 10000.0;
    Town town = pick(kTowns);

    f.Text("NOM", Upper(surname));
    f.Text("PRENOM", first);
    // Days stop at 28 so that the date exists in any month, February included.
    f.Date("NAISSANCE", birthYear, between(1, 12), between(1, 28));
    f.Text("NATION", pick(kNations));
    f.Text("PROFESSION", age < 11 ? "Écolier " : age < 18 ? "Collégien " : pick(kProfessions));
    f.Integer("TAILLE", height);
    f.Number("POIDS", ideal);
    f.Text("ADRESSE", std::to_string(between(1, 140)) + " " + pick(kStreets));
    f.Text("CODE", town.code);
    f.Text("VILLE", town.name);
    char phone[16];
    std::snprintf(phone, sizeof phone, "0%d%08d", between(1, 6), between(0, 99999999));
    f.Text("PHONE", phone);
    if (yes(20)) {
      std::snprintf(phone, sizeof phone, "0%d%08d", between(1, 5), between(0, 99999999));
      f.Text("FAX", phone);
    }
    f.Text("MAIL", Ascii(first) + "." + Ascii(surname) + "@exemple.fr");
    if (i % 10 == 0) f.Memo("IMAGEKAR", DemoPhotoJpeg(i));
    for (const char* doc : {"PHOTOS", "CERTIFICAT", "MUTUELLE"}) f.Text(doc, yes(80) ? "Vrai" : "Faux");
    for (const char* doc : {"AUTORISAT1", "AUTORISAT2"}) f.Text(doc, age < 18 ? (yes(85) ? "Vrai" : "Faux") : "Faux");
    double child = age < 18 ? between(5, 20) * 5.0 : 0;
    double adult = age < 18 ? 0 : between(10, 30) * 5.0;
    double licence = between(3, 10) * 5.0, flat = between(5, 15), passport = between(15, 30);
    double reduction = yes(25) ? between(5, 25) : 0;
    f.Number("COTENFANT", child);
    f.Number("COTADULTE", adult);
    f.Number("LICENCE", licence);
    f.Number("FORFAIT", flat);
    f.Number("PASSEPORT", passport);
    f.Number("REDUCTION", reduction);
    // Summed from the same variables as the fields above, so the record adds up. The lowest case,
    // 25 + 15 + 5 + 15 with a reduction of 25, still leaves 35.
    f.Number("TOTAL", child + adult + licence + flat + passport - reduction);
    std::string contact = age < 18 ? (yes(50) ? "Mère : " : "Père : ") + pick(female ? kMaleNames : kFemaleNames) + " " +
                                         surname + ", joignable le soir."
                                   : "Prévenir en cas d'accident : " + pick(kFemaleNames) + " " + pick(kSurnames) + ".";
    f.Memo("CONTACTS", Utf8ToTableText(table, contact + "\r\nTél. " + std::string(phone)));
    if (yes(60)) {
      std::string results;
      for (int r = between(1, 3); r > 0; --r)
        results += std::to_string(between(season - 3, season)) + " : " + std::to_string(between(1, 8)) +
                   (r % 2 ? "e place, " : "e, ") + pick(kCompetitions) + "\r\n";
      f.Memo("RESULTATS", Utf8ToTableText(table, results));
    }
    f.Text("SAISON", std::to_string(season));
    f.Text("CATEGORIE", Category(age));
    // Age sets the base rank and the draw adds up to three: age 12 gives 3 to 6, Jaunes oranges to
    // Vertes. From age 40 the cap gives Noires whatever the draw.
    f.Text("CEINTURES", kBelts[static_cast<size_t>(std::min<int>(age / 4 + between(0, 3), 10))]);
    f.Text("SEXE", female ? "Féminin" : "Masculin");
    f.Number("ACTUEL", ideal + between(-60, 120) / 10.0);
    table.AppendRecord(record.data());
    if (appended) appended(i + 1);
  }
}

}  // namespace admin

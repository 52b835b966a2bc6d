// The item texts are written in UTF-8 here and turned into ANSI once, on first use.
#include "members/pick_lists.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/locale.h"
#include "platform/regional.h"

namespace members {
namespace {

// Offered in exactly this order, because PickLists() passes this table to List without the sorted
// flag; a new entry has to be put in its place by hand. The blanks inside the quotes are part of
// the item: trimming "Belge   " would make the offered text differ from values already stored with
// the blanks.
constexpr const char* kNationalities[] = {
    "Afghane  ", "Albanaise", "Algérienne  ", "Allemande", "Américaine", "Andorrane", "Angolaise ",
    "Argentine", "Arménienne", "Australienne ", "Autrichienne   ", "Azerbaïdjanaise   ", "Bahreïnienne   ",
    "Bangladaise  ", "Belge   ", "Bélizienne   ", "Béninoise  ", "Bhoutanaise", "Biélorusse ", "Birmane",
    "Bolivienne", "Bosnienne  ", "Botswanaise  ", "Brésilienne ", "Britannique", "Brunéienne  ", "Bulgare",
    "Burkinabée", "Burundaise   ", "Cambodgienne", "Camerounaise  ", "Canadienne", "Cap-verdienne  ",
    "Centrafricaine  ", "Chilienne   ", "Chinoise ", "Chypriote  ", "Colombienne ", "Comorienne",
    "Congolaise  ", "Coréenne ", "Costaricienne", "Croate  ", "Cubaine", "Danoise ", "Djiboutienne  ",
    "Dominicaine", "Égyptienne  ", "Émirienne", "Équatorienne", "Érythréenne", "Espagnole   ", "Estonienne ",
    "Éthiopienne   ", "Finlandaise   ", "Française  ", "Gabonaise", "Gambienne   ", "Géorgienne  ",
    "Ghanéenne", "Grecque   ", "Guatémaltèque", "Guinéenne   ", "Guyanienne ", "Haïtienne  ",
    "Hondurienne   ", "Hongroise", "Indienne  ", "Indonésienne ", "Irakienne", "Iranienne", "Irlandaise   ",
    "Islandaise", "Israélienne  ", "Italienne", "Ivoirienne", "Jamaïcaine ", "Japonaise ", "Jordanienne  ",
    "Kazakhe", "Kényane   ", "Kirghize ", "Koweïtienne  ", "Laotienne  ", "Lettone", "Libanaise",
    "Libérienne   ", "Libyenne", "Liechtensteinoise  ", "Lituanienne ", "Luxembourgeoise ", "Macédonienne  ",
    "Malgache ", "Malaisienne", "Malawite  ", "Malienne", "Maltaise   ", "Marocaine", "Mauricienne ",
    "Mauritanienne", "Mexicaine", "Moldave ", "Monégasque  ", "Mongole", "Monténégrine  ", "Mozambicaine",
    "Namibienne   ", "Néerlandaise  ", "Népalaise ", "Nicaraguayenne ", "Nigériane ", "Nigérienne   ",
    "Norvégienne ", "Néo-zélandaise ", "Omanaise", "Ougandaise  ", "Ouzbèke  ", "Pakistanaise ",
    "Palestinienne ", "Panaméenne  ", "Paraguayenne ", "Péruvienne ", "Philippine  ", "Polonaise ",
    "Portugaise  ", "Qatarienne", "Roumaine  ", "Russe", "Rwandaise", "Salvadorienne  ", "Sénégalaise  ",
    "Serbe", "Singapourienne  ", "Slovaque  ", "Slovène ", "Somalienne  ", "Soudanaise ", "Sri-lankaise ",
    "Suédoise ", "Suisse", "Syrienne  ", "Tadjike ", "Taïwanaise", "Tanzanienne ", "Tchadienne", "Tchèque",
    "Thaïlandaise ", "Togolaise ", "Tunisienne ", "Turkmène ", "Turque ", "Ukrainienne ", "Uruguayenne  ",
    "Vénézuélienne   ", "Vietnamienne ", "Yéménite", "Zambienne  ", "Zimbabwéenne",
};

// Kept in written order too, so an accented entry such as "Ébéniste" stands where it is placed
// here, after "Douanier ", whatever the comparison rules of the system. Spelling and inner blanks,
// as in "Agent d' entretien", go into the list unchanged.
constexpr const char* kProfessions[] = {
    "Accompagnateur ", "Acheteur", "Acteur", "Actuaire", "Administrateur", "Agent commercial",
    "Agent d' entretien", "Agent de sécurité ", "Agent de voyage", "Agent immobilier", "Agriculteur",
    "Aide ménagère", "Aide-soignante", "Ajusteur", "Ambulancier ", "Analyste", "Animateur", "Antiquaire ",
    "Apiculteur", "Architecte", "Archiviste", "Artisan", "Artiste  ", "Assistante maternelle ",
    "Assistante sociale", "Assureur", "Astronome", "Attaché commercial", "Auditeur ", "Auxiliaire de vie ",
    "Aviateur", "Avocat", "Banquier", "Barman", "Bibliothécaire", "Bijoutier", "Biologiste", "Bottier ",
    "Boucher ", "Boulanger", "Brancardier", "Brocanteur  ", "Bûcheron", "Cadre", "Caissière ", "Cameraman",
    "Carreleur  ", "Carrossier", "Caviste  ", "Chanteur", "Charcutier", "Charpentier", "Chaudronnier ",
    "Chauffeur", "Chef d' entreprise", "Chef de chantier", "Chercheur", "Chimiste", "Chirurgien", "Chômeur",
    "Coiffeur ", "Collégien", "Comédien", "Commerçant", "Comptable", "Concierge", "Conducteur", "Conseiller ",
    "Consultant", "Contrôleur", "Cordonnier ", "Coursier", "Couturière", "Couvreur", "Créateur", "Crémier",
    "Cuisinier", "Danseur", "Décorateur", "Déménageur", "Dentiste", "Dépanneur  ", "Designer ",
    "Dessinateur ", "Détective", "Diététicien", "Directeur ", "Docker", "Documentaliste ", "Douanier ",
    "Ébéniste", "Éboueur", "Éclairagiste", "Économiste", "Écrivain ", "Éducateur  ", "Électricien",
    "Électronicien", "Électrotechnicien  ", "Éleveur", "Employé", "Employé de bureau", "Enseignant",
    "Entraîneur", "Épicier", "Ergonome", "Esthéticienne", "Étudiant", "Expert-comptable", "Facteur",
    "Ferronnier", "Fleuriste", "Fonctionnaire  ", "Forgeron ", "Formateur", "Fraiseur", "Frigoriste  ",
    "Fromager", "Garagiste", "Garde forestier", "Gardien", "Gendarme", "Géologue ", "Géomètre", "Gérant",
    "Graphiste", "Greffier", "Guide ", "Horloger", "Horticulteur", "Hôtesse de l' air", "Huissier",
    "Illustrateur ", "Imprimeur", "Infirmier  ", "Infographiste", "Informaticien ", "Ingénieur",
    "Inspecteur  ", "Installateur", "Instituteur", "Interprète", "Jardinier  ", "Journaliste ", "Juge",
    "Juriste", "Kinésithérapeute", "Laborantin", "Libraire", "Lycéen", "Machiniste", "Maçon", "Magasinier",
    "Magistrat", "Maître-nageur", "Mannequin", "Manutentionnaire", "Maquettiste", "Maraîcher",
    "Maréchal-ferrant  ", "Marin", "Masseur", "Mécanicien", "Médecin", "Menuisier", "Mère au foyer",
    "Militaire ", "Mineur", "Moniteur ", "Monteur", "Musicien ", "Notaire", "Opérateur", "Opticien",
    "Orfèvre ", "Orthophoniste", "Ostéopathe", "Ostréiculteur", "Ouvrier", "Pâtissier", "Paysagiste",
    "Pêcheur ", "Peintre", "Pharmacien ", "Photographe", "Physicien", "Pilote", "Plâtrier", "Plombier",
    "Poissonnier", "Policier", "Pompier ", "Postier", "Préparateur", "Professeur", "Programmeur",
    "Psychologue", "Puéricultrice", "Qualiticien", "Réalisateur", "Réceptionniste", "Rédacteur",
    "Représentant", "Restaurateur", "Retraité", "Sage-femme", "Scientifique  ", "Secrétaire", "Serrurier",
    "Serveur", "Sociologue", "Soudeur ", "Sportif", "Standardiste", "Styliste", "Surveillant  ", "Tailleur",
    "Tapissier", "Technicien", "Télévendeur", "Traducteur", "Traiteur ", "Transporteur", "Urbaniste",
    "Vendeur", "Vétérinaire", "Vigneron", "Viticulteur", "Voyante ",
};

// The one text table that List sorts, so the position of an entry here does not matter: "GAP"
// stands before "GAILLAC" and the sort sets their final order. Nothing removes duplicates, so a
// name written twice is offered twice.
constexpr const char* kCities[] = {
    "ABBEVILLE", "ABBEVILLE", "ABLIS", "ABONDANCE", "ABRESCHVILLER", "ACHERES", "ACHEUX-EN-AMIENOIS",
    "ACIGNE", "AGDE", "AGEN", "AGNEAUX", "AHUN", "AIGNAY-LE-DUC", "AIGREFEUILLE-D'AUNIS", "AIGUES-MORTES",
    "AIGUILLON", "AILLANT-SUR-THOLON", "AIME", "AINAY-LE-CHATEAU", "AIRAINES", "AIRE-SUR-LA-LYS",
    "AIRE-SUR-L'ADOUR", "AIRVAULT", "AIX-EN-OTHE", "AIX-EN-PROVENCE", "AIX-LES-BAINS", "AIXE-SUR-VIENNE",
    "AJACCIO", "ALBERT", "ALBERTVILLE", "ALBI", "ALENCON", "ALERIA", "ALES", "ALFORTVILLE", "ALLAIRE",
    "ALLANCHE", "ALLAUCH", "ALLEVARD", "ALTKIRCH", "AMBERIEU-EN-BUGEY", "AMBERT", "AMBOISE", "AMIENS",
    "AMPLEPUIS", "ANCENIS", "ANDELOT-BLANCHEVILLE", "ANDERNOS-LES-BAINS", "ANDUZE", "ANGERS", "ANGLET",
    "ANGOULEME", "ANIANE", "ANNECY", "ANNEMASSE", "ANNONAY", "ANTIBES", "ANTONY", "APT", "ARCACHON",
    "ARCIS-SUR-AUBE", "ARDRES", "ARGELES-GAZOST", "ARGELES-SUR-MER", "ARGENTAN", "ARGENTEUIL",
    "ARGENTON-SUR-CREUSE", "ARLES", "ARMENTIERES", "ARPAJON", "ARRAS", "ARREAU", "ASNIERES-SUR-SEINE",
    "AUBAGNE", "AUBENAS", "AUBERVILLIERS", "AUBUSSON", "AUCH", "AUDIERNE", "AULNAY-SOUS-BOIS", "AURAY",
    "AURILLAC", "AUTUN", "AUXERRE", "AUXONNE", "AVALLON", "AVIGNON", "AVRANCHES", "AX-LES-THERMES",
    "AZAY-LE-RIDEAU", "BACCARAT", "BAGNERES-DE-BIGORRE", "BAGNOLET", "BAGNOLS-SUR-CEZE", "BAIN-DE-BRETAGNE",
    "BAIX", "BAR-LE-DUC", "BAR-SUR-AUBE", "BAR-SUR-SEINE", "BARBEZIEUX-SAINT-HILAIRE", "BARCELONNETTE",
    "BARJOLS", "BASTIA", "BAUGE", "BAYEUX", "BAYONNE", "BAZAS", "BEAUCAIRE", "BEAUGENCY",
    "BEAUMONT-DE-LOMAGNE", "BEAUNE", "BEAUVAIS", "BEDARIEUX", "BELFORT", "BELLAC", "BELLEGARDE-SUR-VALSERINE",
    "BELLEY", "BERCK", "BERGERAC", "BERGUES", "BERNAY", "BESANCON", "BETHUNE", "BEZIERS", "BIARRITZ",
    "BIGANOS", "BLAYE", "BLOIS", "BOBIGNY", "BOLBEC", "BONIFACIO", "BONNEVILLE", "BORDEAUX",
    "BOULOGNE-BILLANCOURT", "BOULOGNE-SUR-MER", "BOURG-EN-BRESSE", "BOURGANEUF", "BOURGES",
    "BOURGOIN-JALLIEU", "BRESSUIRE", "BREST", "BRIANCON", "BRIENNE-LE-CHATEAU", "BRIGNOLES", "BRIOUDE",
    "BRIVE-LA-GAILLARDE", "BRON", "BRUAY-LA-BUISSIERE", "CABOURG", "CAEN", "CAHORS", "CALAIS", "CALVI",
    "CAMBRAI", "CANNES", "CARCASSONNE", "CARHAIX-PLOUGUER", "CARNAC", "CARPENTRAS", "CASTELNAUDARY",
    "CASTRES", "CAVAILLON", "CERET", "CERGY", "CHALON-SUR-SAONE", "CHALONS-EN-CHAMPAGNE", "CHAMBERY",
    "CHAMONIX-MONT-BLANC", "CHAMPIGNY-SUR-MARNE", "CHANTILLY", "CHARLEVILLE-MEZIERES", "CHARTRES",
    "CHATEAU-GONTIER", "CHATEAU-THIERRY", "CHATEAUBRIANT", "CHATEAUDUN", "CHATEAUROUX", "CHATELLERAULT",
    "CHAUMONT", "CHERBOURG-OCTEVILLE", "CHOLET", "CLAMART", "CLERMONT-FERRAND", "CLICHY", "CLUNY", "COGNAC",
    "COLMAR", "COLOMBES", "COMPIEGNE", "CONCARNEAU", "CONDOM", "CORBEIL-ESSONNES", "CORTE", "COURBEVOIE",
    "COUTANCES", "CRETEIL", "CREUSOT", "DAX", "DEAUVILLE", "DIEPPE", "DIGNE-LES-BAINS", "DIJON", "DINAN",
    "DINARD", "DOLE", "DOUAI", "DOUARNENEZ", "DRAGUIGNAN", "DREUX", "DUNKERQUE", "ECOUEN", "ELBEUF", "EMBRUN",
    "EPERNAY", "EPINAL", "ERMONT", "ETAMPES", "ETRETAT", "EVIAN-LES-BAINS", "EVREUX", "EVRY", "FALAISE",
    "FECAMP", "FIGEAC", "FIRMINY", "FLERS", "FOIX", "FONTAINEBLEAU", "FONTENAY-LE-COMTE", "FORBACH",
    "FOUGERES", "FREJUS", "GAP", "GAILLAC", "GRANVILLE", "GRASSE", "GRENOBLE", "GUEBWILLER", "GUERANDE",
    "GUERET", "GUINGAMP", "HAGUENAU", "HAZEBROUCK", "HENDAYE", "HONFLEUR", "HOUILLES", "HYERES", "ISSOIRE",
    "ISSOUDUN", "ISTRES", "IVRY-SUR-SEINE", "JOIGNY", "JONZAC", "LA BAULE-ESCOUBLAC", "LA CIOTAT",
    "LA FLECHE", "LA ROCHE-SUR-YON", "LA ROCHELLE", "LA SEYNE-SUR-MER", "LA TESTE-DE-BUCH", "LAGNY-SUR-MARNE",
    "LANGRES", "LANNION", "LAON", "LAVAL", "LE CREUSOT", "LE HAVRE", "LE MANS", "LE PUY-EN-VELAY",
    "LE TOUQUET-PARIS-PLAGE", "LENS", "LESPARRE-MEDOC", "LIBOURNE", "LILLE", "LIMOGES", "LISIEUX", "LOCHES",
    "LODEVE", "LONS-LE-SAUNIER", "LORIENT", "LOUDUN", "LOURDES", "LOUVIERS", "LUNEL", "LUNEVILLE", "LYON",
    "MACON", "MAISONS-ALFORT", "MANOSQUE", "MANTES-LA-JOLIE", "MARMANDE", "MARSEILLE", "MARTIGUES",
    "MAUBEUGE", "MAURIAC", "MAYENNE", "MEAUX", "MELUN", "MENDE", "MENTON", "METZ", "MEUDON", "MILLAU",
    "MOISSAC", "MOLSHEIM", "MONACO", "MONTARGIS", "MONTAUBAN", "MONTBELIARD", "MONTBRISON", "MONTELIMAR",
    "MONTLUCON", "MONTMORILLON", "MONTPELLIER", "MONTREUIL", "MORLAIX", "MORTAGNE-AU-PERCHE", "MOULINS",
    "MULHOUSE", "MURET", "NANCY", "NANTERRE", "NANTES", "NANTUA", "NARBONNE", "NEMOURS", "NERAC",
    "NEUFCHATEAU", "NEUILLY-SUR-SEINE", "NEVERS", "NICE", "NIMES", "NIORT", "NOGENT-LE-ROTROU",
    "NOGENT-SUR-MARNE", "NOISY-LE-GRAND", "NONTRON", "NOYON", "NYONS", "OLORON-SAINTE-MARIE", "ORANGE",
    "ORLEANS", "ORTHEZ", "OYONNAX", "PAIMPOL", "PAMIERS", "PANTIN", "PARIS", "PARTHENAY", "PAU", "PERIGUEUX",
    "PERONNE", "PERPIGNAN", "PESSAC", "PITHIVIERS", "PLOERMEL", "POISSY", "POITIERS", "POLOGNE", "PONTARLIER",
    "PONTIVY", "PONTOISE", "PORTO-VECCHIO", "PRIVAS", "PROVINS", "QUIMPER", "QUIMPERLE", "RAMBOUILLET",
    "REDON", "REIMS", "REMIREMONT", "RENNES", "RETHEL", "RIBERAC", "RIOM", "ROANNE", "ROCHEFORT", "RODEZ",
    "ROMANS-SUR-ISERE", "ROMORANTIN-LANTHENAY", "RONCHAMP", "ROUBAIX", "ROUEN", "ROYAN", "RUEIL-MALMAISON",
    "SABLES-D'OLONNE", "SAINT-AFFRIQUE", "SAINT-AMAND-MONTROND", "SAINT-BRIEUC", "SAINT-CLAUDE",
    "SAINT-CLOUD", "SAINT-DENIS", "SAINT-DIE-DES-VOSGES", "SAINT-DIZIER", "SAINT-ETIENNE", "SAINT-FLOUR",
    "SAINT-GAUDENS", "SAINT-GERMAIN-EN-LAYE", "SAINT-GIRONS", "SAINT-JEAN-D'ANGELY", "SAINT-JEAN-DE-LUZ",
    "SAINT-JEAN-DE-MAURIENNE", "SAINT-LO", "SAINT-MALO", "SAINT-NAZAIRE", "SAINT-OMER", "SAINT-PALAIS",
    "SAINT-POL-SUR-TERNOISE", "SAINT-QUENTIN", "SAINT-RAPHAEL", "SAINT-TROPEZ", "SAINTES",
    "SALON-DE-PROVENCE", "SANCERRE", "SARLAT-LA-CANEDA", "SARREBOURG", "SARREGUEMINES", "SARTENE", "SAUMUR",
    "SAVERNE", "SEDAN", "SEES", "SEGRE", "SELESTAT", "SENLIS", "SENS", "SETE", "SEURRE", "SEVRAN", "SEVRES",
    "SEYNE", "SEYSSEL", "SEYSSEL", "SEZANNE", "SIERRA LEONE", "SISTERON", "SOISSONS", "SOLESMES",
    "SOLLIES-PONT", "SOMMIERES", "SORGUES", "SOUILLAC", "SOUILLY", "SOUPPES-SUR-LOING", "SOUSTONS",
    "SOUTERRAINE", "SPINCOURT",
};

// With two fixed choices, the order here is the order in the list; PickLists() leaves it unsorted.
constexpr const char* kSexes[] = {"Masculin", "Féminin"};
// One radio button comes from each entry, in this order. The list must stay unsorted: alphabetical
// order would put "Benjamins" ahead of "Poussins 1" and break the progression of the groups.
constexpr const char* kCategories[] = {"Poussins 1", "Poussins 2", "Pupilles", "Benjamins", "Minimes",
                                       "Cadets",     "Juniors",    "Séniors",  "Vétérans"};
// The two-colour entries stand between the two colours they join, as "Blanches jaunes" does
// between "Blanches" and "Jaunes". Sorting would lose that, since "Bleues" would then come before
// "Jaunes".
constexpr const char* kBelts[] = {"Blanches",       "Blanches jaunes", "Jaunes",        "Jaunes oranges",
                                  "Oranges",        "Oranges vertes",  "Vertes",        "Vertes bleues",
                                  "Bleues",         "Marrons",         "Noires"};

// Takes the table by reference to an array, so N is deduced and an entry can be added to a table
// without updating a count. A plain pointer does not match the parameter, which rules out a call
// with an unknown length.
template <size_t N>
std::vector<std::string> Ansi(const char* const (&items)[N]) {
  std::vector<std::string> out;
  out.reserve(N);
  // An accented letter shrinks here: "É" is the two bytes C3 89 in UTF-8 and the single byte C9 in
  // Windows-1252. The literals take the compiler's execution character set, so the build must keep
  // that as UTF-8 or this conversion starts from the wrong bytes.
  for (const char* item : items) out.push_back(platform::Utf8ToAnsi(item));
  return out;
}

// Builds one entry of PickLists(). The `sorted` flag does two jobs: it orders the items here and
// is stored for the box, so a list marked sorted holds its items in that order already. The items
// come by value, so sorting works on the function's own copy and the result can be moved out.
PickList List(const char* field, PickStyle style, std::vector<std::string> items, bool sorted = false,
              int visibleRows = 8) {
  if (sorted)
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
      // The comparison works on ANSI text, so the items must have been through Ansi() before they
      // get here. The strict "less than zero" makes equal items compare false both ways, as the
      // sort requires, and the stable sort then leaves them in table order.
      return platform::AnsiCompare(a, b, true) < 0;
    });
  // The values are matched to the members of PickList by position, so this line must follow any
  // change in the order of the struct's members.
  return PickList{field, style, sorted, visibleRows, std::move(items)};
}

}  // namespace

// The upper bound is included only when a step lands on it: 25 to 150 by 5 gives 26 items and ends
// on 150, while 10 to 22 by 5 would give 10, 15 and 20. With `first` above `last` there are no
// amounts, but the empty item is still added when asked for.
std::vector<std::string> AmountItems(int first, int last, int step, bool emptyLast) {
  std::vector<std::string> items;
  // Testing `step` in the loop condition makes a zero or negative step give no amounts instead of
  // a loop that never reaches `last`. The value goes past `last` before the loop ends, so `last`
  // plus one step must still fit in an int.
  for (int value = first; step > 0 && value <= last; value += step) items.push_back(platform::FormatFixed(value, 2));
  // Added after the loop so that it stays at the end; the lists that use it are left unsorted to
  // keep it there.
  if (emptyLast) items.emplace_back();
  return items;
}

// Both ends are included, and a `first` later than `last` gives an empty list. The numbers are not
// padded, so the texts have four digits only for years from 1000 to 9999.
std::vector<std::string> SeasonItems(int first, int last) {
  std::vector<std::string> items;
  for (int year = first; year <= last; ++year) items.push_back(std::to_string(year));
  return items;
}

// For 2024 this gives "2000" to "2025", 26 items. A current year of 1999 gives "2000" alone, and
// anything earlier gives an empty list.
std::vector<std::string> SeasonList(int currentYear) { return SeasonItems(kFirstSeason, currentYear + 1); }

// The lists are built by the first call, directly or through FindPickList, and later calls return
// the same vector. The decimal separator in the amounts and the last season are therefore those in
// force at that first call; a later change of regional settings or of year does not reach them.
// Any setup that FormatFixed depends on must come before it.
const std::vector<PickList>& PickLists() {
  // A local static is initialised once even if several threads make the first call together. Being
  // const, the vector never grows afterwards, so references and pointers to its entries stay valid
  // until the program ends.
  static const std::vector<PickList> lists = [] {
    std::vector<PickList> out;
    out.push_back(List("NATION", PickStyle::kComboBox, Ansi(kNationalities)));
    out.push_back(List("PROFESSION", PickStyle::kComboBox, Ansi(kProfessions)));
    out.push_back(List("VILLE", PickStyle::kComboBox, Ansi(kCities), true));
    // Amounts stay in numeric order because they are generated that way and not sorted: as text,
    // "100,00" would come before "25,00".
    out.push_back(List("COTENFANT", PickStyle::kComboBox, AmountItems(25, 150, 5, false)));
    out.push_back(List("COTADULTE", PickStyle::kComboBox, AmountItems(25, 150, 5, false)));
    out.push_back(List("LICENCE", PickStyle::kComboBox, AmountItems(15, 50, 5, false)));
    // Eleven amounts, 5 to 15, and then the empty item, twelve in all; REDUCTION gets 21 amounts
    // and the empty item in the same way.
    out.push_back(List("FORFAIT", PickStyle::kComboBox, AmountItems(5, 15, 1, true)));
    out.push_back(List("PASSEPORT", PickStyle::kComboBox, AmountItems(15, 30, 1, false)));
    out.push_back(List("REDUCTION", PickStyle::kComboBox, AmountItems(5, 25, 1, true)));
    // Four-digit years have the same order as text and as numbers, so the sort leaves them as
    // generated, and the flag tells the box that they are sorted.
    out.push_back(List("SAISON", PickStyle::kComboBox, SeasonList(platform::DecodeDate(platform::Today()).year), true));
    out.push_back(List("CATEGORIE", PickStyle::kRadioGroup, Ansi(kCategories)));
    out.push_back(List("CEINTURES", PickStyle::kRadioGroup, Ansi(kBelts)));
    // The `false` only repeats the default, and is needed to reach the row count that follows it.
    out.push_back(List("SEXE", PickStyle::kDropDownList, Ansi(kSexes), false, 10));
    return out;
  }();
  return lists;
}

// Compares names exactly, including case, so "SEXE" is found and "sexe" gives nullptr. The result
// points into the static vector: callers may keep it but must not free it. A field without a list
// is an ordinary outcome, so the result has to be checked before use.
const PickList* FindPickList(std::string_view field) {
  for (const PickList& list : PickLists())
    if (list.field == field) return &list;
  return nullptr;
}

}  // namespace members

// The French texts of the club's statistics: the figures' labels, the window, its exports and
// the annual report (UTF-8), in one place.
#pragma once

namespace club::stats_texts {

// A C string in UTF-8: accented letters take two bytes, so a width or a cut counted in bytes comes
// out wrong here. Being pointers, these constants compare by address with ==; compare their
// contents instead.
inline constexpr const char* kNotGiven = "non renseigné";
inline constexpr const char* kOtherTowns = "autres";
// The last band is open-ended and includes 80 itself, so whatever sorts ages under this label must
// put 80 in it, not in the band before.
inline constexpr const char* kOldestBand = "80 et plus";

// Menu entries and titles.
inline constexpr const char* kStatisticsEntry = " Statistiques";
// The ellipsis is one character of three UTF-8 bytes, not three full stops; a search for "..."
// does not find it.
inline constexpr const char* kAnnualReportEntry = " Rapport annuel…";
inline constexpr const char* kStatisticsTitle = " Statistiques";
inline constexpr const char* kMembersTitle = " Membres";
inline constexpr const char* kSeasonLabel = "Saison";
// Same word as kMembers below but a separate constant, as kSeasonLabel is from kSeason: rewording
// one leaves the other unchanged.
inline constexpr const char* kSelectionLabel = "Membres";
inline constexpr const char* kTrendLabel = "Saisons suivies";
inline constexpr const char* kWholeClub = "Tout le club";
inline constexpr const char* kCurrentSelection = "La sélection en cours";
inline constexpr const char* kExportCsv = "Exporter en CSV…";
inline constexpr const char* kExportSheet = "Exporter en tableur…";
inline constexpr const char* kClose = "Fermer";
inline constexpr const char* kExportDone = "Les tableaux ont été exportés.         ";
// The pattern in parentheses is part of the displayed text; changing it here does not by itself
// change which files a dialog lists.
inline constexpr const char* kCsvFilter = "Fichiers CSV (*.csv)";
inline constexpr const char* kSheetFilter = "Classeurs Excel (*.xls)";

// The tables: titles and columns.
inline constexpr const char* kByCategory = "Par catégorie d'âge";
inline constexpr const char* kBySex = "Par sexe";
inline constexpr const char* kByBelt = "Par ceinture";
inline constexpr const char* kByTown = "Par ville";
inline constexpr const char* kByNationality = "Par nationalité";
inline constexpr const char* kPyramid = "Pyramide des âges";
// Names its three groups in the order of kNew, kRenewed and kLapsed, so a change in the order of
// those columns needs this title changed too.
inline constexpr const char* kMovement = "Nouveaux, renouvelés, partis";
inline constexpr const char* kTrend = "Membres par saison";
inline constexpr const char* kGrades = "Grades obtenus dans la saison";
inline constexpr const char* kFees = "Cotisations dues et encaissées";

inline constexpr const char* kCategory = "Catégorie";
inline constexpr const char* kSex = "Sexe";
inline constexpr const char* kBelt = "Ceinture";
inline constexpr const char* kTown = "Ville";
inline constexpr const char* kNationality = "Nationalité";
inline constexpr const char* kAge = "Âge";
inline constexpr const char* kMembers = "Membres";
inline constexpr const char* kShare = "Part";
inline constexpr const char* kTotal = "Total";
inline constexpr const char* kSeason = "Saison";
inline constexpr const char* kNew = "Nouveaux";
inline constexpr const char* kRenewed = "Renouvelés";
inline constexpr const char* kLapsed = "Partis";
inline constexpr const char* kGrade = "Grade";
inline constexpr const char* kPassed = "Obtenus";
// A table title standing among the column texts; kClass, kPresences, kAttendees and kDaysHeld
// follow it.
inline constexpr const char* kAttendance = "Présences aux cours dans la saison";
inline constexpr const char* kClass = "Cours";
inline constexpr const char* kPresences = "Présences";
inline constexpr const char* kAttendees = "Membres venus";
inline constexpr const char* kDaysHeld = "Jours de cours";
inline constexpr const char* kFee = "Cotisation";
inline constexpr const char* kAmount = "Montant";
inline constexpr const char* kSurname = "Nom";
// Seven texts, the total last. The array's size comes from its initialisers, so code that indexes
// it by position depends on this order, and an insertion shifts every later label. The amount
// collected is kept apart, in kCollected.
inline constexpr const char* kFeeNames[] = {"Cotisations enfants", "Cotisations adultes", "Licences", "Forfaits",
                                             "Passeports sportifs", "Réductions", "Total dû"};
inline constexpr const char* kCollected = "Encaissé";

// The annual report.
inline constexpr const char* kAnnualReportTitle = "Rapport annuel";
inline constexpr const char* kReportMembers = "membres dans la saison";
inline constexpr const char* kReportMember = "membre dans la saison";  // 0 or 1
inline constexpr const char* kReportTrend = "L'évolution";
// Ends with a space so that the description of the selection can be appended directly.
inline constexpr const char* kReportSelection = "Membres retenus : ";

}  // namespace club::stats_texts

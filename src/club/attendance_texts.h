// The French texts of the member cards, labels, photo board, classes, attendance sheets and
// check-in (UTF-8), in one place.
#pragma once

namespace club::attendance_texts {

// Menu entries of the main window's Club menu.
inline constexpr const char* kCardsEntry = " Cartes de membre…";
inline constexpr const char* kLabelsEntry = " Étiquettes d'adresses…";
inline constexpr const char* kPhotoBoardEntry = " Trombinoscope…";
inline constexpr const char* kClassesEntry = " Cours…";
inline constexpr const char* kAttendanceSheetEntry = " Feuille de présence…";
inline constexpr const char* kCheckInEntry = " Pointage des présences";

// Window titles and captions.
inline constexpr const char* kCardsTitle = " Cartes de membre";
inline constexpr const char* kLabelsTitle = " Étiquettes d'adresses";
inline constexpr const char* kPhotoBoardTitle = " Trombinoscope";
inline constexpr const char* kClassesTitle = " Cours";
inline constexpr const char* kAttendanceSheetTitle = " Feuille de présence";
inline constexpr const char* kCheckInTitle = " Pointage des présences";
inline constexpr const char* kCurrentMember = " Le membre affiché";
inline constexpr const char* kSelection = " La sélection";
inline constexpr const char* kTenPerPage = " 10 par page, avec traits de coupe";
inline constexpr const char* kOnePerPage = " Une par page (imprimante à cartes)";
// Three labels of 63.5 mm make a row 190.5 mm wide and seven of 38.1 mm a column 266.7 mm high, so
// 21 labels fit inside an A4 page of 210 × 297 mm.
inline constexpr const char* kSheet3x7 = " 3 × 7 (63,5 × 38,1 mm)";
// Two labels across take 198.2 mm, which gives 14 to a sheet; the height is the same 266.7 mm as
// in the 3 × 7 layout.
inline constexpr const char* kSheet2x7 = " 2 × 7 (99,1 × 38,1 mm)";
inline constexpr const char* kStartAt = "Commencer à l'étiquette";
inline constexpr const char* kColumns = "Colonnes";
inline constexpr const char* kRows = "Lignes";
inline constexpr const char* kPreview = "Aperçu";
inline constexpr const char* kClose = "Fermer";
inline constexpr const char* kAdd = "Ajouter";
inline constexpr const char* kSave = "Enregistrer";
inline constexpr const char* kRemove = "Supprimer";
inline constexpr const char* kClassName = "Nom";
inline constexpr const char* kWeekday = "Jour";
inline constexpr const char* kTime = "Heure";
// The unit stands in the caption because the class register holds a bare whole number of minutes
// and accepts 1 to 999.
inline constexpr const char* kDuration = "Durée (min)";
inline constexpr const char* kCategories = "Catégories";
inline constexpr const char* kClass = "Cours";
inline constexpr const char* kMonth = "Mois";
// One box serves both uses because CheckInDesk::CheckIn tries the input as a card code first and
// falls back to a name.
inline constexpr const char* kScanHere = "Passez la carte ou tapez le nom, puis Entrée";
inline constexpr const char* kTodayList = "Présents aujourd'hui";
// The enrolled come on top of the categories: ClassTakes accepts an enrolled member before it
// looks at the class's categories.
inline constexpr const char* kEnrolled = "Membres inscrits (en plus des catégories)";
inline constexpr const char* kEnrolCurrent = "Inscrire le membre affiché";
inline constexpr const char* kDropEnrolled = "Désinscrire";
// Keep exactly one %s in a text that takes a name: a helper such as Fill in check_in.cpp replaces
// the first one and leaves later ones in the output.
inline constexpr const char* kAskRemoveClass = "Supprimer le cours « %s » ?";

// The printed papers.
inline constexpr const char* kCardsDocument = "Cartes de membre";
inline constexpr const char* kCardHeading = "Carte de membre";
inline constexpr const char* kLabelsDocument = "Étiquettes d'adresses";
inline constexpr const char* kPhotoBoardDocument = "Trombinoscope";
inline constexpr const char* kAttendanceDocument = "Feuille de présence";
inline constexpr const char* kLicence = "Licence";
inline constexpr const char* kNoPhoto = "Pas de photo";
inline constexpr const char* kMember = "Membre";
inline constexpr const char* kFamily = "Famille";

// Check-in messages; %s is the member's name, %d a number.
inline constexpr const char* kPresent = "%s : présent(e).";
// Counts as a successful tick too, since CheckInResult::Ticked() is true for it; it only tells
// that no second row was added.
inline constexpr const char* kAlreadyPresent = "%s est déjà pointé(e) pour ce cours aujourd'hui.";
inline constexpr const char* kUnknownCode = "Code illisible : ce n'est pas une carte du club.";
inline constexpr const char* kNoSuchMember = "Aucun membre ne correspond à cette carte.";
inline constexpr const char* kDeletedMember = "%s a été supprimé(e) du fichier : présence refusée.";
// Shown when the record the card points to exists but its fingerprint no longer gives the check
// value in the code. No name is filled in, as the record's present holder is not the person the
// card was made for.
inline constexpr const char* kOtherMember = "Cette carte n'est plus celle du membre qu'elle désigne : refaites-la.";
inline constexpr const char* kNoMemberNamed = "Aucun membre ne s'appelle « %s ».";
// Asks for the first name as well because CheckIn also compares the input with surname, space,
// first name, which can single out one of several members with the same surname.
inline constexpr const char* kSeveralNamed = "Plusieurs membres s'appellent « %s » : tapez le nom et le prénom.";
inline constexpr const char* kWarnOtherSeason = "Attention : %s n'est pas inscrit(e) pour la saison en cours.";
inline constexpr const char* kWarnOldCard = "Attention : carte d'une autre saison, à refaire.";
// %s receives the labels of the missing documents joined by ", ", not a member's name.
inline constexpr const char* kWarnPapers = "Attention : dossier incomplet (%s).";

// A grade rule unmet, as the grade windows and papers show the others.
inline constexpr const char* kUnmetClasses = "cours : %1 cours suivis depuis le grade précédent requis, %2 suivis";

// Starts at Monday with index 0, while ClassRow::weekday and WeekdayOf count from 1, so a weekday
// must be lowered by one before indexing: 7 (Sunday) reads kWeekdays[6].
inline constexpr const char* kWeekdays[7] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
// Indexed by the month number less one: month 9 reads kMonths[8], "septembre".
inline constexpr const char* kMonths[12] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                            "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

}  // namespace club::attendance_texts

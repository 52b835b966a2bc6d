// The French texts of the grade windows, questions and papers (UTF-8), in one place. A
// "%1"… is replaced by the caller (QString::arg or club::FillIn).
#pragma once

namespace club::grade_texts {

// Club menu entries and window titles.
inline constexpr const char* kMemberGradesEntry = " Grades de l'adhérent…";
// The blank at the start is part of the text, as it is in the other entries, titles and buttons
// that have one, so code that looks an entry up by its text has to include it.
inline constexpr const char* kRulesEntry = " Règles des grades";
inline constexpr const char* kExamEntry = " Passages de grade";
// Title and menu entry differ only for the member's grades, by the ellipsis. For the rules and the
// exams both texts are the same, yet each place has its own constant, so one can change without
// the other.
inline constexpr const char* kMemberGradesTitle = " Grades de l'adhérent";
inline constexpr const char* kRulesTitle = " Règles des grades";
inline constexpr const char* kExamTitle = " Passages de grade";

// The member's history.
inline constexpr const char* kGrade = "Grade";
inline constexpr const char* kObtained = "Obtenu le";
inline constexpr const char* kExam = "Examen";
inline constexpr const char* kExaminers = "Examinateurs";
inline constexpr const char* kUnits = "Unités";
inline constexpr const char* kNote = "Note";
inline constexpr const char* kOverride = "Dérogation";
inline constexpr const char* kAdd = " Ajouter";
inline constexpr const char* kChange = " Modifier";
inline constexpr const char* kDelete = " Supprimer";
inline constexpr const char* kClose = "Fermer";
inline constexpr const char* kPrintBook = " Livret de grades";
inline constexpr const char* kPrintCertificate = " Diplôme";
// %1 is the grade and %2 its date. QString::arg fills the lowest number still present, so chained
// calls pass the grade first and the date second.
inline constexpr const char* kAskDelete = "Supprimer le grade %1 obtenu le %2 ?         ";
// %2 stands alone between two line breaks, so several reasons joined by line breaks read as a list
// between the heading and the question.
inline constexpr const char* kAskOverride = "Règles non remplies pour %1 :\n%2\nEnregistrer quand même ?         ";
inline constexpr const char* kNoDate = "Saisissez la date d'obtention (jj/mm/aaaa).         ";
inline constexpr const char* kNoRowChosen = "Choisissez d'abord un grade dans la liste.         ";
inline constexpr const char* kNoMember = "Aucun adhérent n'est sélectionné.         ";
inline constexpr const char* kFinishRecordFirst = "Validez ou annulez la fiche en cours avant les grades.";
inline constexpr const char* kBeltNow = "Ceinture de la fiche : %1";

// The rules window.
inline constexpr const char* kMinAge = "Âge minimum (ans)";
inline constexpr const char* kMinMonths = "Délai depuis le grade précédent (mois)";
inline constexpr const char* kMinSeasons = "Saisons de licence";
inline constexpr const char* kPapers = "Pièces";
inline constexpr const char* kDanUnits = "Unités (dan)";
// Two literals joined into one string; the blank that ends the first keeps the words apart. %1 is
// the date the rules were written.
inline constexpr const char* kRulesStatement =
    "Ces règles sont la pratique habituelle d'un club (écrites le %1), pas le texte de la fédération : "
    "la fédération change ses règles, adaptez-les à celles en vigueur.";
inline constexpr const char* kRulesUnknownDate = "date non indiquée";
// The same six words stand in kBadPaper. A paper added or renamed has to change in both, or the
// help and the error message disagree. "competition" has no accent in either.
inline constexpr const char* kRulesPapersHelp =
    "Pièces : licence, certificat, photos, autorisation, competition, mutuelle, séparées par des virgules.";
inline constexpr const char* kSave = "Enregistrer";
inline constexpr const char* kRestore = " Rétablir les règles habituelles";
inline constexpr const char* kAskRestore = "Rétablir les règles habituelles à la place de celles du club ?         ";
inline constexpr const char* kRulesSaved = "Règles des grades enregistrées.         ";
inline constexpr const char* kRulesRestored = "Les règles habituelles sont rétablies.         ";
// %1 is what is wrong with the file. The sentence also says the usual rules are applied, so it is
// true only once the caller has fallen back to them.
inline constexpr const char* kRulesFileBad =
    "Le fichier des règles du club est illisible (%1) : les règles habituelles sont appliquées.";
// In order: the grade, the column, the text as typed and the highest number allowed, for instance
// "Ceinture verte, Saisons de licence : « x » n'est pas un nombre entier de 0 à 20."
inline constexpr const char* kBadCount = "%1, %2 : « %3 » n'est pas un nombre entier de 0 à %4.         ";
// %1 is the grade and %2 the one word that was refused, not the whole list typed in the cell.
inline constexpr const char* kBadPaper =
    "%1, pièces : « %2 » n'est pas une pièce (licence, certificat, photos, autorisation, competition, mutuelle).       "
    "  ";
inline constexpr const char* kUnitsForDans = "%1 : les unités ne concernent que les dans.         ";
inline constexpr const char* kRulesNotSaved = "Les règles n'ont pas été enregistrées : %1         ";

// The exam window.
inline constexpr const char* kExamDate = " Date de l'examen :";
inline constexpr const char* kAllGrades = "Tous les grades";
inline constexpr const char* kAllCategories = "Toutes les catégories";
inline constexpr const char* kOnlyEligible = " Seulement les admissibles";
inline constexpr const char* kName = "Nom";
inline constexpr const char* kCategory = "Catégorie";
inline constexpr const char* kCurrent = "Grade actuel";
inline constexpr const char* kNext = "Grade présenté";
inline constexpr const char* kEligible = "Admissible";
inline constexpr const char* kYes = "Oui";
inline constexpr const char* kNo = "Non";
inline constexpr const char* kNoGrade = "aucun";
inline constexpr const char* kLastGradeHeld = "dernier grade atteint";
inline constexpr const char* kPrintCandidates = " Imprimer les candidats";
inline constexpr const char* kRecordResults = " Enregistrer les résultats";
inline constexpr const char* kExamPlace = "Examen du club";
// %2 counts the members displayed, not the whole register: with 25 rows left by the filters and 3
// ticked it reads "3 candidats cochés sur 25 adhérents affichés."
inline constexpr const char* kTicked = "%1 candidats cochés sur %2 adhérents affichés.";
// The date is %1 and the count %2, the reverse of the count-first texts around it, so the
// arguments cannot be copied from one of those.
inline constexpr const char* kAskRecordResults =
    "Enregistrer le grade présenté, obtenu le %1, pour les %2 candidats cochés ?         ";
// "d'entre eux" refers back to the candidates of kAskRecordResults, so this sentence makes sense
// only when shown after that question.
inline constexpr const char* kOverridesNoted =
    "%1 d'entre eux ne remplissent pas toutes les règles : la dérogation sera notée avec leur grade.";
inline constexpr const char* kNoneTicked = "Cochez d'abord les candidats reçus.         ";
inline constexpr const char* kResultsRecorded = "%1 grades enregistrés, %2 déjà enregistrés.         ";
// The first two counts are those of kResultsRecorded; %3 begins a new line, so it can hold one
// failed candidate a line.
inline constexpr const char* kResultsFailed =
    "%1 grades enregistrés, %2 déjà enregistrés ; non enregistrés :\n%3         ";
inline constexpr const char* kResultsProgress = "Enregistrement des grades…";
inline constexpr const char* kUnitsPassed = "unités %1 sur %2";

// The unmet rules, one line each.
inline constexpr const char* kUnmetAge = "âge : %1 ans requis, atteints le %2";
// Used when there is no birth date to count from; the text above it needs one, because it also
// gives the day the age is reached.
inline constexpr const char* kUnmetAgeNoBirth = "âge : %1 ans requis, date de naissance inconnue";
// %3 is the first day the rule is met, not the day of the last grade: 12 months after a grade of
// 15/03/2025 gives "atteints le 15/03/2026".
inline constexpr const char* kUnmetTime = "délai : %1 mois après %2 requis, atteints le %3";
// The grade %2 is held but its date is missing, so no day can be worked out; kUnmetTimeNoGrade is
// for a member with no grade at all.
inline constexpr const char* kUnmetTimeNoDate = "délai : %1 mois requis, la date de %2 n'est pas au registre";
inline constexpr const char* kUnmetTimeNoGrade = "délai : %1 mois requis, aucun grade enregistré";
// %1 is what the rule asks for and %2 what the register holds: "2 saisons de licence requises, 1
// au registre".
inline constexpr const char* kUnmetSeasons = "saisons : %1 saisons de licence requises, %2 au registre";
// The season is that of the exam, which need not be the current one.
inline constexpr const char* kUnmetPaper = "pièce : %1 de la saison de l'examen manquante";

// The papers.
inline constexpr const char* kCandidatesTitle = "Candidats au passage de grade";
inline constexpr const char* kCandidatesOf = "Examen du %1";
inline constexpr const char* kCandidateCount = "%1 candidats";
inline constexpr const char* kBorn = "Né(e) le";
inline constexpr const char* kResult = "Résultat";
inline constexpr const char* kCertificateTitle = "Diplôme de grade";
// This text, kCertificateGrade and kCertificateOn make one sentence, with the member's name and
// the grade set between them: "Le club certifie que … a obtenu le grade de … le 12/06/2026".
inline constexpr const char* kCertificateBody = "Le club certifie que";
inline constexpr const char* kCertificateGrade = "a obtenu le grade de";
inline constexpr const char* kCertificateOn = "le %1";
inline constexpr const char* kTeacherSignature = "Le professeur";
inline constexpr const char* kPresidentSignature = "Le président";
inline constexpr const char* kBookTitle = "Livret de grades";
inline constexpr const char* kBookEmpty = "Aucun grade n'est enregistré pour cet adhérent.";
inline constexpr const char* kBookBelt = "Ceinture actuelle : %1";

}  // namespace club::grade_texts

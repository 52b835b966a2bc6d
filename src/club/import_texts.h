// The French texts of the member import (its window, the outcome of each row and why) and of
// the export of chosen columns (UTF-8).
// Each %s is filled, in order, by platform::FillPlaceholders.
#pragma once

namespace club::import_texts {

inline constexpr const char* kMenuEntry = " Importer des adhérents…";
inline constexpr const char* kTitle = " Importer des adhérents";
inline constexpr const char* kChooseFile = " Choisir le fichier…";
// Qt's file dialog syntax: two semicolons separate the filters, and the patterns stand in brackets
// after each label, separated by blanks.
inline constexpr const char* kFileFilter = "Listes d'adhérents (*.csv *.txt *.xlsx *.ods);;Tous les fichiers (*)";
// The places have no numbers, so rewording this text, or any other with several %s, must keep the
// values in the order the caller passes them.
inline constexpr const char* kFileFacts = "%s : %s lignes, %s";
inline constexpr const char* kCsvFacts = "CSV en %s, séparateur « %s »";
inline constexpr const char* kIgnored = "(ignorée)";
inline constexpr const char* kDuplicates = "Doublons :";
// The three ways to treat duplicates. In PlanImport the update applies only to the first row that
// matches a record; a later row for the same person is left.
inline constexpr const char* kSkip = "les laisser";
inline constexpr const char* kUpdate = "mettre à jour la fiche existante";
inline constexpr const char* kAdd = "les ajouter quand même";
inline constexpr const char* kCheck = " Vérifier";
inline constexpr const char* kImport = " Importer";
inline constexpr const char* kClose = "Fermer";
inline constexpr const char* kProgress = "Importation en cours…";
// Empty rows have no count here, so the four numbers can add up to less than the lines of the
// file.
inline constexpr const char* kSummary = "%s à créer, %s à mettre à jour, %s doublons laissés, %s refusées";
inline constexpr const char* kDone = "%s adhérents créés, %s mis à jour.         ";
inline constexpr const char* kAskImport = "Importer %s adhérents et mettre à jour %s fiches ?         ";
inline constexpr const char* kNothingToImport = "Aucune ligne à importer.         ";
// The first count is what an earlier run had stored before it stopped, the second what the resumed
// run has just written.
inline constexpr const char* kResumed =
    "Une importation avait été interrompue : %s lignes étaient déjà enregistrées, les %s autres viennent de "
    "l'être.         ";
inline constexpr const char* kRowColumn = "Ligne";
inline constexpr const char* kOutcomeColumn = "Résultat";
inline constexpr const char* kWhyColumn = "Détail";

// Outcomes, as the window's outcome column shows them.
inline constexpr const char* kCreated = "à créer";
// OutcomeText returns these texts for the window; OutcomeWord has its own English words for the
// same outcomes.
inline constexpr const char* kUpdated = "mise à jour";
inline constexpr const char* kDuplicateSkipped = "doublon laissé";
inline constexpr const char* kDuplicateAdded = "doublon ajouté";
inline constexpr const char* kRefused = "refusée";
inline constexpr const char* kEmpty = "vide";

// Why, and the notes on a row that is imported all the same.
inline constexpr const char* kNoSurname = "pas de nom";
// The formats named are examples: ParseLooseDate also takes dots between the parts and eight
// digits in a row, such as 20120314.
inline constexpr const char* kNotADate = "%s : « %s » n'est pas une date (jj/mm/aaaa, aaaa-mm-jj ou jj-mm-aa)";
inline constexpr const char* kNotANumber = "%s : « %s » n'est pas un nombre";
// The second value is the text as typed, while the check measures the number after it is written
// with the field's decimals.
inline constexpr const char* kNumberTooLarge = "%s : %s ne tient pas dans le champ";
// Field, the character itself, then its code point name, which identifies a character that does
// not show on screen.
inline constexpr const char* kNoPlaceForCharacter = "%s : le caractère « %s » (%s) n'a pas de place dans la table";
// Both counts are bytes of the ANSI text: "VILLE : 34 caractères, les 30 premiers gardés".
inline constexpr const char* kTooLong = "%s : %s caractères, les %s premiers gardés";
inline constexpr const char* kStandIn = "%s : « %s » devient « %s »";
// Also used for a telephone or fax number of nine digits that gets its leading zero.
inline constexpr const char* kPostalCodeCompleted = "%s : « %s » complété en « %s »";
inline constexpr const char* kPhoneTidied = "%s : « %s » écrit « %s »";
inline constexpr const char* kLineBreak = "%s : retour à la ligne remplacé par un blanc";
inline constexpr const char* kDuplicateOf = "même nom, prénom et date de naissance que la fiche %s";
// The number is the line in the file, while kDuplicateOf gives a record number in the member
// table.
inline constexpr const char* kDuplicateAbove = "même nom, prénom et date de naissance que la ligne %s";

// The export of chosen columns.
inline constexpr const char* kExportEntry = " Exporter une sélection…";
inline constexpr const char* kExportTitle = " Exporter une sélection";
inline constexpr const char* kFieldsLabel = "Champs";
inline constexpr const char* kColumnsLabel = "Colonnes exportées, dans l'ordre";
inline constexpr const char* kAddColumn = "Ajouter >";
inline constexpr const char* kRemoveColumn = "< Retirer";
inline constexpr const char* kUp = "Monter";
inline constexpr const char* kDown = "Descendre";
inline constexpr const char* kSetsLabel = "Jeux de colonnes :";
inline constexpr const char* kNoSet = "(aucun)";
inline constexpr const char* kSaveSet = "Enregistrer le jeu";
inline constexpr const char* kSetName = "Nom du jeu";
inline constexpr const char* kFormatLabel = "Format :";
inline constexpr const char* kXlsx = "Classeur Excel (.xlsx)";
inline constexpr const char* kOds = "Classeur OpenDocument (.ods)";
inline constexpr const char* kCsvUtf8 = "Texte CSV en UTF-8 (.csv)";
inline constexpr const char* kRowsCount = "%s adhérents de la sélection";
inline constexpr const char* kExport = " Exporter…";
inline constexpr const char* kExportFileTitle = "Exporter la sélection";
// Written without the accent that the other texts give the word.
inline constexpr const char* kExportName = "Adherents";
inline constexpr const char* kNoColumn = "Choisissez au moins une colonne.         ";
inline constexpr const char* kNoSetName = "Donnez un nom au jeu de colonnes.         ";
inline constexpr const char* kExported = "%s adhérents exportés dans « %s ».         ";
inline constexpr const char* kExportProgress = "Exportation en cours…";

}  // namespace club::import_texts

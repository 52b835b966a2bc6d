// The French texts of the club register's windows and questions (UTF-8), in one place.
#pragma once

namespace club::texts {

// The question lists what is erased besides the rest, so it has to follow the set of register
// tables.
inline constexpr const char* kAskEmptyClubRegister = "Effacer aussi le registre du club (saisons, grades, pièces, règlements, cours et présences) ?         ";
inline constexpr const char* kClubMenu = "Club";
inline constexpr const char* kNewSeasonEntry = " Nouvelle saison…";
inline constexpr const char* kClubSeasonsEntry = " Saisons du club";
inline constexpr const char* kSeasonsPage = " Saisons";
inline constexpr const char* kNewSeasonTitle = " Nouvelle saison";
inline constexpr const char* kClubSeasonsTitle = " Saisons du club";
// This and kResetFees are the two opposite choices for the fees when the season changes.
inline constexpr const char* kKeepFees = " Garder les cotisations";
inline constexpr const char* kResetFees = " Remettre les cotisations à zéro";
inline constexpr const char* kValidate = "Valider";
inline constexpr const char* kCancel = "Annuler";
// A season row that no longer matches its member record (another program packed the table).
inline constexpr const char* kUnlinkedRow = "Saisons.dbf, ligne %1 (%2) : %3, mais la fiche n° %4 ";
// This or kUnlinkedOther ends the sentence kUnlinkedRow leaves open after the record number: the
// record is gone, or it is someone else's, named by %1.
inline constexpr const char* kUnlinkedGone = "n'existe plus.";
inline constexpr const char* kUnlinkedOther = "est %1.";
// The leading space parts it from the sentence before, so it is meant to be appended.
inline constexpr const char* kUnlinkedMend = " Réparez avec « tatamix-admin season relink ».";
inline constexpr const char* kAskRollover = "Passer les membres cochés dans la nouvelle saison ?         ";
inline constexpr const char* kRolloverDone = "Nouvelle saison enregistrée.         ";
// Said instead of kRolloverDone when the run completed was an interrupted one.
inline constexpr const char* kRolloverResumed = "La nouvelle saison interrompue a été terminée.         ";
// Quotes the label of kValidate, so the two must change together.
inline constexpr const char* kRolloverPending =
    "Une nouvelle saison a été interrompue : Valider la termine avec ses propres choix.         ";
inline constexpr const char* kRolloverProgress = "Nouvelle saison en cours…";

}  // namespace club::texts

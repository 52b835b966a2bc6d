// The application shell's own texts: window captions and questions. Every text is the
// program's exact wording, blanks included.
#pragma once

#include "ui/core_messages.h"

namespace app::messages {

inline constexpr const char* kMainCaption = " TATAMIX 2.0";
inline constexpr const char* kSplashCaption = "Splash";
inline constexpr const char* kAboutCaption = " A propos";
inline constexpr const char* kInternetCaption = " Internet";
inline constexpr const char* kIndexCaption = " Index";
// The about box's version line; %1 is the version.
inline constexpr const char* kAboutVersion = "Version %1";
// The progress box of the table exports.
inline constexpr const char* kExportInProgress = "Exportation en cours…";
// The licence under the version, and what pointing at it tells: %1 the version, %2 the years,
// %3 the Qt version.
inline constexpr const char* kAboutLicence = "Logiciel libre, licence GPL 3";
inline constexpr const char* kAboutDetails =
    "Tatamix %1\n"
    "Copyright © %2 les auteurs de Tatamix\n\n"
    "Logiciel libre : vous pouvez le redistribuer et le modifier selon les termes de la licence "
    "publique générale GNU (GPL), version 3 ou toute version ultérieure. Il est fourni sans "
    "aucune garantie.\n\n"
    "Bibliothèques :\n"
    "Qt %3, licence LGPL 3\n"
    "ICU, licence Unicode\n"
    "libjpeg-turbo, licences IJG et BSD";

inline constexpr const char* kQuitQuestion = "Voulez-vous vraiment quitter le programme ?         ";
// Quitting while the member shown holds changes not saved yet.
inline constexpr const char* kSaveChangesQuestion = "Voulez-vous enregistrer les modifications de la fiche ?         ";
// The printer set-up's caption.
inline constexpr const char* kPageSetupCaption = " Configurer l' impression";
inline constexpr const char* kCopyLinksQuestion = "Copier le texte vers le presse papiers ?         ";

// Opening the member table over an index that does not list every member.
inline constexpr const char* kRebuildIndexQuestion =
    "L' index des adhérents est endommagé :\n%1\n\nVoulez-vous le reconstruire ?";
inline constexpr const char* kIndexRebuilt = " Index des adhérents reconstruit";
inline constexpr const char* kIndexRebuiltForOtherProgram =
    " Index des adhérents reconstruit : un autre programme avait modifié la table";

// The member form.
inline constexpr const char* kDeleteQuestion = "Voulez-vous supprimer cet enregistrement ?         ";
// Bringing back the member deleted last.
inline constexpr const char* kNothingToUndelete = "Aucune fiche supprimée à récupérer.         ";
inline constexpr const char* kMemberUndeleted = " Fiche récupérée";
inline constexpr const char* kSurnameRequired = "Le nom de l' adhérent est indispensable !            ";
// Emptying the table: the backup offered first, and the warning when another workstation
// has the table open (put before the question).
inline constexpr const char* kBackUpBeforeEmptyQuestion = "Voulez-vous d' abord sauvegarder le fichier ?         ";
inline constexpr const char* kTableOpenElsewhere =
    "Attention : le fichier est ouvert sur un autre poste, qui perdra lui aussi toutes les fiches.\n\n";
// What the toolbar's "Nouveau" types into the nationality box (ANSI, like the box texts).
inline constexpr const char* kDefaultNationality = "Fran\xE7" "aise";
// The photo's picture dialogs.
inline constexpr const char* kImportPictureCaption = " Importer une image";
inline constexpr const char* kExportPictureCaption = " Sauvegarder l' image ";
inline constexpr const char* kJpegFilter = " JPEG Formats (*.JPG *.jpg *.jpeg)";

}  // namespace app::messages

// The program's first start in a folder without tables, and what can go wrong there.
namespace app::messages {

inline constexpr const char* kCreateTablesQuestion =
    "Le dossier « %1 » ne contient pas de fichier des adhérents.\n\n"
    "Créer les fichiers vides de Tatamix dans ce dossier ?";
// --data naming a folder that is not there: a mistyped name or a share not mounted.
inline constexpr const char* kMissingFolderQuestion =
    "Le dossier « %1 » n'existe pas.\n\n"
    "Le créer, avec les fichiers vides de Tatamix ?";
inline constexpr const char* kCannotCreateTables =
    "Impossible de créer les fichiers de Tatamix dans « %1 » :\n%2\n\nAucun fichier n'a été écrit.";
inline constexpr const char* kCannotEnterFolder =
    "Impossible d'ouvrir le dossier « %1 » :\n%2";

}  // namespace app::messages

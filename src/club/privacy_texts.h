// The French texts of the personal-data features (erasure, a member's own copy, former
// members, file permissions, encrypted backups), UTF-8, in one place.
#pragma once

namespace club::privacy_texts {

// Menu entries of the Club menu.
inline constexpr const char* kEraseEntry = " Effacer définitivement…";
inline constexpr const char* kSubjectAccessEntry = " Données de l'adhérent…";
inline constexpr const char* kFormerMembersEntry = " Anciens adhérents";

// Erasure.
inline constexpr const char* kAskErase =
    "Effacer définitivement %1 ?\n\nLa fiche, sa photo, ses contacts et ses lignes du registre du club seront "
    "écrasés : rien ne pourra les faire revenir.         ";
inline constexpr const char* kErased = "%1 a été effacé définitivement.         ";
// %1 is the record number here, while kErased takes the member's name in the same place.
inline constexpr const char* kErasureResumed = "Un effacement interrompu a été terminé (fiche n° %1).         ";
inline constexpr const char* kNothingToErase = "Aucune fiche n'est sélectionnée.         ";

// The member's own copy.
inline constexpr const char* kPaperTitle = "Données personnelles détenues par le club";
// %1 is the member and %2 the record number, as in "Adhérent : DUPONT Jean (fiche n° 7)".
inline constexpr const char* kPaperMember = "Adhérent : %1 (fiche n° %2)";
inline constexpr const char* kPaperRecord = "Fiche de l'adhérent";
inline constexpr const char* kPaperEmptyFields = "Champs vides : %1";
inline constexpr const char* kPaperPhoto = "Photo";
// %2 is the number of rows; "ligne(s)" serves for one or several, so the caller needs no plural
// form.
inline constexpr const char* kPaperRegister = "Registre du club : %1 (%2 ligne(s))";
inline constexpr const char* kPaperRow = "Ligne %1";
// The wording for a member without register rows, so that the paper says so instead of leaving the
// part out.
inline constexpr const char* kPaperNoRegister = "Registre du club : aucune ligne.";
inline constexpr const char* kPaperFiles = "Fichiers numérisés : %1";
inline constexpr const char* kPaperNoFiles = "Fichiers numérisés : aucun.";
inline constexpr const char* kPaperDocumentName = "Données de l'adhérent — %1";
inline constexpr const char* kSaveCopyTitle = " Enregistrer les données de l'adhérent";
// Three values in a fixed order: the member, then the two files written.
inline constexpr const char* kCopySaved = "Les données de %1 ont été enregistrées dans « %2 » et « %3 ».         ";

// Former members.
inline constexpr const char* kFormerMembersTitle = " Anciens adhérents";
inline constexpr const char* kSeasonsKept = "Saisons gardées :";
inline constexpr const char* kEraseTicked = "Effacer les fiches cochées";
inline constexpr const char* kClose = "Fermer";
// %1 is the number of ticked records, not a name. The text warns that nothing can be brought back,
// so it has to be answered before the first record is erased.
inline constexpr const char* kAskEraseTicked =
    "Effacer définitivement les %1 fiche(s) cochée(s) ?\n\nRien ne pourra les faire revenir.         ";
inline constexpr const char* kTickedErased = "%1 fiche(s) effacée(s) définitivement.         ";
inline constexpr const char* kLastSeason = "Dernière saison";
// Feminine, to agree with "saison"; it would read wrong as a general word for "none".
inline constexpr const char* kNoSeason = "aucune";

// File permissions.
inline constexpr const char* kAskTightenPermissions =
    "Les fichiers des adhérents dans « %1 » peuvent être lus par tous les comptes de cet ordinateur.\n\n"
    "Les réserver à leur propriétaire (et à son groupe quand le dossier est partagé) ?         ";
inline constexpr const char* kPermissionsTightened = "Les fichiers sont maintenant réservés.         ";

// Encrypted backups.
inline constexpr const char* kEncryptBackup = " Chiffrer la sauvegarde (phrase secrète)";
inline constexpr const char* kPassphraseTitle = " Phrase secrète";
inline constexpr const char* kPassphrasePrompt = "Phrase secrète de la sauvegarde :";
inline constexpr const char* kPassphraseAgain = "La même phrase secrète, encore une fois :";
// %1 is the place of the backup. The second sentence tells the user that a lost passphrase cannot
// be made good.
inline constexpr const char* kEncryptedBackupDone =
    "La sauvegarde chiffrée a été écrite dans « %1 ».\n\nSans sa phrase secrète, personne ne pourra la relire.         ";
// %1 is the cause of the failure. The text states that earlier backups are intact, so it fits only
// a failure that has left them untouched.
inline constexpr const char* kEncryptedBackupFailed =
    "La sauvegarde chiffrée n'a pas pu être écrite : %1\n\nLes sauvegardes précédentes sont intactes.         ";

}  // namespace club::privacy_texts

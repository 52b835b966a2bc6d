// The French texts of the season's papers: the windows of the documents, their rules and what
// is missing (UTF-8), in one place.
#pragma once

namespace club::texts {

// These strings are UTF-8 and have to be decoded as such where they are shown. The spaces at the
// start or end of some of them are part of the text, so keep them when rewording.
inline constexpr const char* kMemberDocumentsEntry = " Pièces du membre…";
inline constexpr const char* kMissingDocumentsEntry = " Pièces manquantes";
inline constexpr const char* kDocumentRulesEntry = " Règles des documents";
inline constexpr const char* kMemberDocumentsTitle = " Pièces du membre";
inline constexpr const char* kMissingDocumentsTitle = " Pièces manquantes";
inline constexpr const char* kDocumentRulesTitle = " Règles des documents";

inline constexpr const char* kDocumentColumns[] = {"Saison", "Pièce", "Date", "Fichier", "Note"};
// The seven headings stand in the order of the seven parts of a rules file line, KIND to BOX; keep
// the two in step.
inline constexpr const char* kRuleColumns[] = {"Pièce",    "Libellé",  "Qui",           "Disciplines",
                                               "Validité", "Bloque la compétition", "Case"};
inline constexpr const char* kMissingColumns[] = {"Membre", "Catégorie", "Pièces à fournir"};

inline constexpr const char* kKind = "Pièce";
inline constexpr const char* kDate = "Date";
inline constexpr const char* kSeason = "Saison";
inline constexpr const char* kNote = "Note";
inline constexpr const char* kScan = "Fichier…";
inline constexpr const char* kNoScan = "(aucun fichier)";
inline constexpr const char* kScanCaption = " Fichier numérisé";
// Two filters separated by ";;", each a label with its patterns in parentheses, the form Qt file
// dialogs take. The second accepts a file of whatever extension.
inline constexpr const char* kScanFilter = "PDF et images (*.pdf *.jpg *.jpeg *.png);;Tous les fichiers (*)";
inline constexpr const char* kAdd = "Ajouter";
inline constexpr const char* kDelete = "Supprimer";
inline constexpr const char* kClose = "Fermer";
inline constexpr const char* kSave = "Enregistrer";
inline constexpr const char* kShippedRules = "Règles livrées";
inline constexpr const char* kCompetitor = " Compétiteur cette saison";
inline constexpr const char* kDisciplines = "Disciplines";
inline constexpr const char* kSavePractice = "Enregistrer la pratique";
// The question announces that the scan goes too, so it holds only as long as a deletion removes
// both.
inline constexpr const char* kAskDeleteDocument = "Supprimer cette pièce et son fichier ?         ";
// The user writes the day first, while HeldDocument::date is "yyyymmdd": 12/03/2027 corresponds to
// "20270312".
inline constexpr const char* kBadDate = "La date doit s'écrire jj/mm/aaaa.         ";
inline constexpr const char* kSaveFirst = "Validez ou annulez la fiche en cours avant de gérer ses pièces.         ";
inline constexpr const char* kNoMember = "Aucun membre n'est affiché.         ";
inline constexpr const char* kDocumentRefused = "La pièce n'est pas enregistrée : %1";

// DocumentRules::written is "" when the file gives no date, and this sentence only reads well with
// one.
inline constexpr const char* kShippedRulesNote = "Règles livrées avec le programme, écrites le %1.";
inline constexpr const char* kClubRulesNote = "Règles du club (Pieces.regles), écrites le %1.";
// LoadDocumentRules falls back to the shipped rules when the club's file cannot be read or parsed,
// which is what the end of this sentence tells the user.
inline constexpr const char* kBadRulesNote = "Le fichier des règles du club est incorrect (%1) : les règles livrées sont utilisées.";
// Counts rows of the grid, not lines of the file: comment lines there make the two numbers differ
// from those in DocumentRulesError.
inline constexpr const char* kBadRule = "Ligne %1 de la grille : %2";
inline constexpr const char* kRulesSaved = "Règles des documents enregistrées.         ";
inline constexpr const char* kAskShippedRules = "Remplacer la grille par les règles livrées avec le programme ?         ";

inline constexpr const char* kWithin = "Échéance dans les";
inline constexpr const char* kDays = "jours";
inline constexpr const char* kMinorsOnly = " Mineurs";
inline constexpr const char* kCompetitorsOnly = " Compétiteurs";
inline constexpr const char* kAllCategories = "Toutes catégories";
inline constexpr const char* kReminderLetters = " Lettres de rappel";
inline constexpr const char* kCopyEmails = " Copier les adresses";
inline constexpr const char* kMailEmails = " Message aux familles";
// The places are numbered, so a rewording may move them but must keep all three.
inline constexpr const char* kMissingCount = "SAISON %1 - %2 : %3";
inline constexpr const char* kEmailsCopied = "%1 adresses copiées.         ";
// The singular has its own text because noun and participle both change: "2 adresses copiées", "1
// adresse copiée".
inline constexpr const char* kEmailCopied = "1 adresse copiée.         ";
inline constexpr const char* kNoEmails = "Aucune adresse électronique parmi ces membres.         ";
inline constexpr const char* kNoLetters = "Aucun dossier incomplet : il n'y a pas de lettre de rappel à imprimer.         ";
// Three forms for several, one and none; only this one has a place for the number.
inline constexpr const char* kIncompleteFiles = "%1 dossiers incomplets";
inline constexpr const char* kIncompleteFile = "1 dossier incomplet";
inline constexpr const char* kNoIncompleteFile = "aucun dossier incomplet";

}  // namespace club::texts

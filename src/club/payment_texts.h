// The French texts of the payment windows, the families and their questions (UTF-8), in one
// place.
#pragma once

namespace club::payment_texts {

// Leading blanks are part of these texts. The entry and the title of a window are separate
// constants even where the words are the same, so a change to one must be repeated in the other to
// keep them alike.
inline constexpr const char* kPaymentsEntry = " Règlements";
inline constexpr const char* kFamiliesEntry = " Familles";
inline constexpr const char* kFollowUpEntry = " Suivi des règlements";
inline constexpr const char* kPaymentsTitle = " Règlements";
inline constexpr const char* kFamiliesTitle = " Familles";
inline constexpr const char* kFollowUpTitle = " Suivi des règlements";
inline constexpr const char* kOwingTab = " Restent dus";
inline constexpr const char* kChequesTab = " Chèques à encaisser";
inline constexpr const char* kAidsTab = " Aides à rembourser";
inline constexpr const char* kAttestationsTab = " Attestations";
inline constexpr const char* kPreviewAttestations = " Aperçu (un seul document)";
inline constexpr const char* kOnePdfEach = " Un PDF par membre…";
// The run of blanks after the sentence belongs to the text, as in the messages and questions
// further down.
inline constexpr const char* kChooseMembers = "Cochez les membres dont il faut l'attestation.         ";
// The middle of a sentence, with a blank at each end: a count goes before it and the destination
// after it.
inline constexpr const char* kAttestationsSaved = " attestations enregistrées dans ";

inline constexpr const char* kSeason = " Saison :";
inline constexpr const char* kUpTo = " Encaissables jusqu'au :";
inline constexpr const char* kDate = "Date";
inline constexpr const char* kAmount = "Montant";
inline constexpr const char* kMethod = "Mode";
// One heading for both uses of NUMERO: a cheque's number or an aid code.
inline constexpr const char* kNumber = "N° / code";
inline constexpr const char* kBank = "Banque";
// Applies to cheques alone: PaymentProblems refuses this date with another method.
inline constexpr const char* kCashOn = "Encaissable le";
inline constexpr const char* kPayer = "Payeur";
inline constexpr const char* kNote = "Note";
inline constexpr const char* kDeposited = "Remis le";
inline constexpr const char* kSurname = "Nom";
inline constexpr const char* kFirstName = "Prénom";
inline constexpr const char* kDue = "Dû";
inline constexpr const char* kDiscount = "Remise famille";
inline constexpr const char* kPaid = "Réglé";
inline constexpr const char* kOwed = "Reste dû";
inline constexpr const char* kShare = "Part";
// Ends with a colon and a blank, ready for the amount to follow.
inline constexpr const char* kFamilyOwes = "Famille, reste dû : ";
inline constexpr const char* kMember = "Membre";
inline constexpr const char* kDrawer = "Tireur";

inline constexpr const char* kAdd = " Ajouter";
inline constexpr const char* kChange = " Modifier";
inline constexpr const char* kDelete = " Supprimer";
inline constexpr const char* kSplit = " Partager dans la famille";
inline constexpr const char* kAttestation = " Attestation";
inline constexpr const char* kFamilies = " Familles…";
inline constexpr const char* kClose = "Fermer";
inline constexpr const char* kDepositSlip = " Bordereau de remise…";
inline constexpr const char* kRepaid = " Aide remboursée";
inline constexpr const char* kExport = " Exporter (CSV)…";
inline constexpr const char* kNewFamily = " Nouvelle famille";
inline constexpr const char* kSaveFamily = " Enregistrer";
inline constexpr const char* kDeleteFamily = " Supprimer la famille";
inline constexpr const char* kJoin = " Ajouter le membre courant";
inline constexpr const char* kLeave = " Retirer de la famille";
inline constexpr const char* kNoDiscount = "Aucune remise";
inline constexpr const char* kAmountOff = "Montant déduit";
inline constexpr const char* kPercentOff = "Pourcentage déduit";
inline constexpr const char* kFromNth = "À partir du membre n°";
// One label serves both kinds of discount, so the unit depends on whether an amount or a
// percentage was chosen.
inline constexpr const char* kDiscountValue = "Valeur (€ ou %)";
inline constexpr const char* kAddress = "Adresse";
inline constexpr const char* kPostalCode = "Code postal";
inline constexpr const char* kTown = "Ville";

inline constexpr const char* kNoMember = "Aucun membre n'est affiché.         ";
inline constexpr const char* kAskDelete = "Supprimer ce règlement ?         ";
// PaymentRegister::Remove deletes every row of a split whichever one is chosen, so this wording,
// not kAskDelete, fits a row that has a group.
inline constexpr const char* kAskDeleteSplit = "Ce règlement est partagé dans la famille : supprimer toutes ses parts ?         ";
inline constexpr const char* kAskDeposited = "Marquer ces chèques comme remis en banque ?         ";
inline constexpr const char* kAskDeleteFamily = "Supprimer cette famille ? Ses règlements restent enregistrés.         ";
inline constexpr const char* kChooseRow = "Choisissez d'abord une ligne de la liste.         ";
inline constexpr const char* kChooseCheques = "Cochez les chèques à remettre en banque.         ";
inline constexpr const char* kNotInFamily = "Ce membre n'est dans aucune famille : ajoutez-le d'abord à une famille.         ";
// Only the start of a message: one of the reasons below completes it, as in "Montant incorrect :
// deux décimales au plus (les centimes)."
inline constexpr const char* kBadAmount = "Montant incorrect : ";
// Why, after kBadAmount.
inline constexpr const char* kAmountEmpty = "saisissez-le, par exemple 125,50.";
// Speaks of negative amounts only. Zero is a separate case, refused for a payment by
// PaymentProblems, which wants more than 0 cents.
inline constexpr const char* kAmountNegative = "il ne peut pas être négatif.";
// The largest amount MONTANT can hold: its 12 characters are nine digits, the decimal point and
// two decimals. Widening the field means changing this text as well.
inline constexpr const char* kAmountTooLarge = "999 999 999,99 au plus.";
// Blanks are accepted as thousands separators, so "1 250,00" is well formed and "12 50,00" is not.
inline constexpr const char* kAmountBadBlanks = "les espaces ne séparent que des groupes de trois chiffres (1 250,00).";
inline constexpr const char* kAmountTooManyDecimals = "deux décimales au plus (les centimes).";
inline constexpr const char* kAmountNoDecimals = "des chiffres sont attendus après la virgule.";
inline constexpr const char* kAmountNotAnAmount = "des chiffres, une virgule et deux décimales, par exemple 125,50.";
// The format named here is the one DisplayDate produces; the tables keep dates as yyyymmdd, so
// typed text has to be converted before it is stored.
inline constexpr const char* kBadDate = "Date incorrecte (jj/mm/aaaa) : ";
// Begins with a blank because the number of payments comes before it.
inline constexpr const char* kExported = " règlements exportés.";
inline constexpr const char* kCsvFilter = "Fichiers CSV (*.csv)";
// The sum of the shares follows. RecordPayment refuses a split whose total differs from the
// payment by even one cent.
inline constexpr const char* kSplitTotal = "Total des parts : ";

}  // namespace club::payment_texts

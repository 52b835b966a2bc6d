// The texts of the standard boxes and of the failure report, shared by every window layer.
// Every text is the program's exact wording, blanks included.
#pragma once

namespace ui::messages {

inline constexpr const char* kApplicationTitle = " TATAMIX 2.0";

// Captions and buttons of the three standard message boxes.
inline constexpr const char* kQuestionTitle = "Confirmation";
inline constexpr const char* kInformationTitle = "Information";
inline constexpr const char* kErrorTitle = "Erreur";
inline constexpr const char* kYesButton = "&Oui";
inline constexpr const char* kNoButton = "&Non";
inline constexpr const char* kOkButton = "OK";
inline constexpr const char* kCancelButton = "Annuler";
// The buttons of a question whose safe answer is no, the default.
inline constexpr const char* kCautiousYesButton = " Oui";
inline constexpr const char* kCautiousNoButton = " Non";

// A save picker's choice that names an existing file ("%1").
inline constexpr const char* kOverwriteQuestion = "Le fichier « %1 » existe déjà.\nVoulez-vous le remplacer ?";

// A failure that carried no message of its own.
inline constexpr const char* kUnknownFailure = "Erreur inconnue";

// The print preview window: its commands, page count and failures ("%1" the file, "%2" the reason).
inline constexpr const char* kPreviewFirstPage = "Première page";
inline constexpr const char* kPreviewPriorPage = "Page précédente";
inline constexpr const char* kPreviewNextPage = "Page suivante";
inline constexpr const char* kPreviewLastPage = "Dernière page";
inline constexpr const char* kPreviewFitWidth = "Pleine largeur";
inline constexpr const char* kPreviewFitPage = "Page entière";
inline constexpr const char* kPreviewZoomIn = "Zoom avant";
inline constexpr const char* kPreviewZoomOut = "Zoom arrière";
inline constexpr const char* kPreviewPrint = "Imprimer…";
inline constexpr const char* kPreviewSavePdf = "Enregistrer en PDF…";
inline constexpr const char* kPreviewClose = "Fermer";
inline constexpr const char* kPreviewPageCount = "Page %1 sur %2";
inline constexpr const char* kPreviewPrinting = "Impression en cours…";
inline constexpr const char* kPreviewSaving = "Enregistrement du PDF en cours…";
inline constexpr const char* kPreviewSaveCaption = "Enregistrer en PDF";
inline constexpr const char* kPreviewPdfFilter = "Documents PDF (*.pdf)";
inline constexpr const char* kPreviewPdfName = "Tatamix.pdf";
inline constexpr const char* kPreviewPdfFailed =
    "Le fichier « %1 » n'a pas pu être enregistré : %2. Choisissez un autre dossier ou libérez de la place, puis "
    "recommencez.";
inline constexpr const char* kPreviewPrintFailed =
    "L'impression n'a pas pu se faire : %1. Vérifiez l'imprimante, puis recommencez.";
inline constexpr const char* kPreviewPageFailed = "La page n'a pas pu être préparée : %1.";

// The printer set-up's parts.
inline constexpr const char* kSetupPrinter = "Imprimante";
inline constexpr const char* kSetupNoPrinter = "Aucune imprimante installée";
inline constexpr const char* kSetupPaper = "Papier";
inline constexpr const char* kSetupOrientation = "Orientation";
inline constexpr const char* kSetupPortrait = "Portrait";
inline constexpr const char* kSetupLandscape = "Paysage";
inline constexpr const char* kSetupMargins = "Marges";
inline constexpr const char* kSetupLeft = "Gauche";
inline constexpr const char* kSetupTop = "Haut";
inline constexpr const char* kSetupRight = "Droite";
inline constexpr const char* kSetupBottom = "Bas";

}  // namespace ui::messages

// The application shell's own texts: window captions, questions and the failure report's title.
// Every text is the program's exact wording, blanks included.
#pragma once

namespace app::messages {

inline constexpr const char* kApplicationTitle = " TATAMIX 2.0";
inline constexpr const char* kMainCaption = " TATAMIX 2.0";
inline constexpr const char* kSplashCaption = "Splash";
inline constexpr const char* kAboutCaption = " A propos";
inline constexpr const char* kInternetCaption = " Internet";
inline constexpr const char* kIndexCaption = " Index";

// Captions and buttons of the three standard message boxes.
inline constexpr const char* kQuestionTitle = "Confirmation";
inline constexpr const char* kInformationTitle = "Information";
inline constexpr const char* kErrorTitle = "Erreur";
inline constexpr const char* kYesButton = "&Oui";
inline constexpr const char* kNoButton = "&Non";
inline constexpr const char* kOkButton = "OK";

inline constexpr const char* kQuitQuestion = "Voulez-vous vraiment quitter le programme ?         ";
inline constexpr const char* kCopyLinksQuestion = "Copier le texte vers le presse papiers ?         ";

// A failure that carried no message of its own.
inline constexpr const char* kUnknownFailure = "Erreur inconnue";

}  // namespace app::messages

// The texts of the standard boxes and of the failure report, shared by every window layer.
// Every text is the program's exact wording, blanks included.
#pragma once

namespace app::messages {

inline constexpr const char* kApplicationTitle = " TATAMIX 2.0";

// Captions and buttons of the three standard message boxes.
inline constexpr const char* kQuestionTitle = "Confirmation";
inline constexpr const char* kInformationTitle = "Information";
inline constexpr const char* kErrorTitle = "Erreur";
inline constexpr const char* kYesButton = "&Oui";
inline constexpr const char* kNoButton = "&Non";
inline constexpr const char* kOkButton = "OK";

// A failure that carried no message of its own.
inline constexpr const char* kUnknownFailure = "Erreur inconnue";

}  // namespace app::messages

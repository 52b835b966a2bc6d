// The texts of the filter and search windows, UTF-8, blanks included.
#pragma once

namespace app::texts {

// The leading blank belongs to the text, here and in the next one, so trimming either would change
// it.
inline constexpr const char* kInterroger = " Interroger";
inline constexpr const char* kRechercher = " Rechercher";
inline constexpr const char* kValider = "Valider";
inline constexpr const char* kAnnuler = "Annuler";

inline constexpr const char* kPromptAnnee = "Sélectionnez une année";
inline constexpr const char* kPromptNom = "Sélectionnez un nom";
inline constexpr const char* kPromptSexe = "Sélectionnez le sexe";
inline constexpr const char* kPromptNation = "Sélectionnez une nationalité";
inline constexpr const char* kPromptVille = "Sélectionnez une ville";
inline constexpr const char* kPromptRecherche = "Tapez le nom de l' adhérent";

inline constexpr const char* kSexes[] = {"Masculin", "Féminin"};
inline constexpr const char* kNations[] = {"Allemande", "Anglaise",   "Belge",      "Espagnole",
                                           "Française", "Monégasque", "Portugaise", "Suisse"};
// Spelled exactly like the fifth entry of kNations; rename both together, or the two no longer
// match.
inline constexpr const char* kPresetNation = "Française";
// A number of rows, not pixels, and smaller than the eight entries of kNations, so that list does
// not fit whole.
inline constexpr int kVisibleRows = 5;

}  // namespace app::texts

// Written here in UTF-8 for reading, turned into ANSI once on first use.
#include "members/member_messages.h"

#include <array>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/text.h"

namespace members {
namespace {

// The position of a text is its MemberMessage value, so a new message goes at the same place in
// both lists: kBackupFailed is 23 and picks the 24th text. The compiler refuses a text too many,
// but one too few leaves a null pointer at the end, and two swapped texts go unnoticed. Blanks at
// either end are part of the text, as callers join pieces to it.
constexpr std::array<const char*, 31> kTexts = {
    "'%s' n'est pas une valeur entière correcte",
    "'%s' n'est pas une valeur en virgule flottante correcte",
    "Impossible de créer le fichier %s",
    "Impossible d'ouvrir le fichier %s",
    "Extension de fichier image inconnue (.%s)",
    "Copier la fiche vers le presse papiers ?         ",
    "Enregistrer la fiche au format TXT ?         ",
    "Couper l' image dans le presse-papiers ? ",
    "Copier l' image dans le presse-papiers ? ",
    "Coller l' image depuis le presse-papiers ? ",
    "Supprimer l' image de la fiche en cours ?         ",
    "Copier la table vers le presse papiers ?         ",
    "Rafraîchir le contenu de la table ?         ",
    "Compter le nombre d' enregistrements ?         ",
    "Effacer le contenu de la table ?         ",
    "Choisissez le dossier de sauvegarde",
    "Le fichier Tatamix a été copié sur ",
    " enregistrements",
    "La table a bien été enregistrée au format %s !      ",
    "Le fichier a bien été enregistré au format %s !      ",
    "Enregistrer la table sous",
    "La table n'a pas été enregistrée au format %s : ",
    "Un fichier de ce nom déjà présent est resté tel quel.",
    "La sauvegarde n'a pas pu se faire : ",
    "La sauvegarde précédente de ce dossier est restée intacte.",
    "plus de place sur le disque",
    "le support est en lecture seule",
    "accès refusé",
    "fichier ou dossier introuvable",
    "un autre poste ou programme modifie la table en ce moment ; réessayez quand il aura fini",
    "le dossier choisi est celui des données",
};

// The static table is filled by the first call, even with concurrent callers, and the reference
// returned stays valid until the program's statics are destroyed.
const std::string& AnsiText(MemberMessage message) {
  static const auto table = [] {
    std::array<std::string, kTexts.size()> out;
    for (size_t i = 0; i < kTexts.size(); ++i) out[i] = platform::Utf8ToAnsi(kTexts[i]);
    return out;
  }();
  // A value past the last text throws std::out_of_range instead of reading beyond the table.
  return table.at(static_cast<size_t>(message));
}

}  // namespace

// Returns a copy with any %s left unfilled.
std::string MessageText(MemberMessage message) { return AnsiText(message); }

// `arg` must already be ANSI, because it joins a text that is already converted.
std::string FormatMessage(MemberMessage message, std::string_view arg) {
  return platform::FillPlaceholders(AnsiText(message), {arg});
}

std::string FormatMessage(MemberMessage message, long arg) {
  // The temporary string lives until the full expression ends, so it outlasts the call that reads
  // it.
  return platform::FillPlaceholders(AnsiText(message), {std::to_string(arg)});
}

std::string FormatMessage(MemberMessage message, long first, long second) {
  return platform::FillPlaceholders(AnsiText(message), {std::to_string(first), std::to_string(second)});
}

}  // namespace members

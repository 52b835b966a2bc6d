// The engines' English messages as the windows show them: each listed fault in French with the
// names and numbers it carries, the system's reasons translated, French left alone and any
// other English wrapped in a French sentence.
#include "ui/french_messages.h"

#include <gtest/gtest.h>

#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace ui {
namespace {

// Passes engine messages through InFrench and bare system reasons through ReasonInFrench and
// compares the results in full. The last test throws two of the same messages inside
// ErrorHandler::Run and reads the report boxes back from ScriptedDialogs. U turns the UTF-8
// literals into QString, so that accents and guillemets compare correctly.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// What the engine's text carries must reappear in the French sentence: 53 from the JPEG error, 12
// from the record number, the path from a failed write. A text already in French comes out
// unchanged, down to its trailing spaces.
TEST(FrenchMessages, EveryListedEngineMessageIsShownInFrench) {
  // `engine` is the message as it is thrown and `shown` the whole sentence expected for it, both
  // in UTF-8.
  struct Case {
    const char* engine;
    const char* shown;
  };
  // Each pair is translated on its own, so their order does not matter. The same reason can stand
  // in several sentences: "Permission denied" gives « accès refusé » for a folder and for an
  // export file, with different advice after it. The comparison is exact, so final stops and
  // spaces count.
  const Case cases[] = {
      {"Record locked.",
       "Cette fiche est en cours de modification sur un autre poste. Attendez qu'elle y soit validée ou annulée, "
       "puis recommencez."},
      {"JPEG error #53",
       "Ce fichier n'est pas une image que Tatamix sait lire (JPEG abîmé ou d'un autre format ; erreur 53). "
       "Choisissez une image JPEG ou bitmap."},
      {"filesystem error: cannot create directories: Permission denied [/media/cle/Tatamix]",
       "Impossible de créer le dossier « /media/cle/Tatamix » : accès refusé. Choisissez un dossier où vous pouvez "
       "écrire."},
      {"filesystem error: cannot create directories: Read-only file system [/mnt/ro/Tatamix]",
       "Impossible de créer le dossier « /mnt/ro/Tatamix » : le support est en lecture seule. Choisissez un dossier "
       "où vous pouvez écrire."},
      {"The export was not saved: Cannot create the export file \"/srv/Tatamix.xls\": Permission denied",
       "Impossible de créer le fichier « /srv/Tatamix.xls » : accès refusé. Choisissez un autre dossier, puis "
       "recommencez"},
      {"Cannot write the export file \"/srv/Tatamix.csv\": No space left on device",
       "Impossible d'écrire le fichier « /srv/Tatamix.csv » : le disque est plein. Libérez de la place ou choisissez "
       "un autre dossier, puis recommencez"},
      {"Error while writing occurred. (Disk full?)",
       "L'écriture dans la table a échoué (disque plein ?). Libérez de la place, puis recommencez."},
      {"Exclusive access is required for this operation.",
       "Cette opération demande que la table ne soit ouverte sur aucun autre poste. Quittez Tatamix sur les autres "
       "postes, puis recommencez."},
      {"Invalid record number: 12.",
       "La fiche n° 12 n'existe plus. Rafraîchissez la table (Ctrl+R), puis recommencez."},
      {"cannot open \"/data/Tatamix.dbf\": Device or resource busy (denied writing by another handle)",
       "Impossible d'ouvrir le fichier « /data/Tatamix.dbf » : le fichier est occupé par un autre programme. "
       "Vérifiez qu'aucun autre programme ne le tient, puis recommencez."},
      {"/data/Tatamix.db already exists; move it away first",
       "Le fichier « /data/Tatamix.db » existe déjà : déplacez-le, puis recommencez."},
      // Already French: as it is.
      {"Le nom de l' adhérent est indispensable !            ",
       "Le nom de l' adhérent est indispensable !            "},
      {"Impossible de créer le fichier /tmp/missing/the photo.jpg",
       "Impossible de créer le fichier /tmp/missing/the photo.jpg"},
      // English the table does not know: kept as a detail of a French sentence.
      {"Unknown index tag NOM2.",
       "Une erreur est survenue (Unknown index tag NOM2). Notez ce message ; vérifiez la table avec « tatamix-admin "
       "check », puis recommencez."},
  };
  for (const Case& c : cases) {
    // Names the English message in a failure, since all pairs fail on the same lines.
    SCOPED_TRACE(c.engine);
    const QString shown = InFrench(U(c.engine));
    EXPECT_EQ(shown, U(c.shown));
    // Only the text before the first opening bracket is tested, because a detail after it may
    // quote English. The unknown tag's sentence is cut to "Une erreur est survenue " here; a
    // sentence without a bracket is tested whole.
    EXPECT_FALSE(LooksEnglish(shown.section(u'(', 0, 0)));
  }
}

// A known reason becomes a phrase without capital or full stop, ready to stand inside a sentence.
// An unknown one is quoted in guillemets, and one already in French is left alone.
TEST(FrenchMessages, AReasonInsideASentenceIsTranslatedOrQuoted) {
  EXPECT_EQ(ReasonInFrench("No space left on device"), U("le disque est plein"));
  EXPECT_EQ(ReasonInFrench("the printer or file cannot be drawn on"), U("l'imprimante ou le fichier refuse le dessin"));
  EXPECT_EQ(ReasonInFrench("strange failure 7"), U("« strange failure 7 »"));
  EXPECT_EQ(ReasonInFrench(U("accès refusé")), U("accès refusé"));
}

// Where a window meets an engine's failure: the report box says it in French.
TEST(FrenchMessages, TheErrorHandlerReportsEngineFailuresInFrench) {
  ScriptedDialogs dialogs;
  ErrorHandler errors(dialogs);
  // Run catches what the callable throws and answers false, so the second failure can follow in
  // the same test; each of them leaves one box.
  EXPECT_FALSE(errors.Run(nullptr, [] { throw std::runtime_error("Record locked."); }));
  EXPECT_FALSE(errors.Run(nullptr, [] { throw std::runtime_error("JPEG error #53"); }));
  // An ASSERT, because the lines below index both boxes.
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  EXPECT_TRUE(dialogs.boxes()[0].text.startsWith(U("Cette fiche est en cours de modification sur un autre poste.")));
  EXPECT_TRUE(dialogs.boxes()[1].text.startsWith(U("Ce fichier n'est pas une image que Tatamix sait lire")));
}

}  // namespace
}  // namespace ui

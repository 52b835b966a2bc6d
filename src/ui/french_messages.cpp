/*
 * Turns error messages into French by matching them whole against a table of patterns. Translate
 * finds the case and hands its captured parts to Reason, which looks among the short system
 * reasons and otherwise goes back to Translate, so a message nested in another is translated too.
 * InFrench and ReasonInFrench are the entry points. Both then ask LooksEnglish whether English
 * words are left in the result and, if so, present the text as a quoted detail rather than as a
 * French sentence.
 */
#include "ui/french_messages.h"

#include <QRegularExpression>
#include <QStringList>
#include <iterator>
#include <vector>

namespace ui {
namespace {

// One engine text: the whole message matches `pattern`; its captures fill %1, %2... of `french`,
// each put in French itself (a reason, or a message nested inside another).
struct Case {
  // A regular expression in kCases, but plain text in kReasons, where it is compared as a whole
  // and special characters have no meaning. Both are UTF-8.
  const char* pattern;
  // The numbers are those of the pattern's capture groups and may come in any order: the case for
  // creating a folder shows %2, the path, before %1, the reason.
  const char* french;
};

// The first match wins, so a narrow pattern has to stand before a broader one. The "cannot create
// directory" case comes before the general "filesystem error" case, which would match the same
// message and give less fitting advice. A full stop is optional in many patterns because `\.?`
// accepts the message with or without it.
const Case kCases[] = {
    // The table engine.
    {R"re(Record locked\.?)re",
     "Cette fiche est en cours de modification sur un autre poste. Attendez qu'elle y soit validée ou annulée, "
     "puis recommencez."},
    {R"re(Error while writing occurred; indexes probably corrupted\. \(Disk full\?\)\.?)re",
     "L'écriture dans la table a échoué et son index est peut-être abîmé (disque plein ?). Libérez de la place, "
     "puis reconstruisez l'index avec « tatamix-admin reindex »."},
    {R"re(Error while writing occurred\. \(Disk full\?\)\.?)re",
     "L'écriture dans la table a échoué (disque plein ?). Libérez de la place, puis recommencez."},
    {R"re(Exclusive access is required for this operation\.?)re",
     "Cette opération demande que la table ne soit ouverte sur aucun autre poste. Quittez Tatamix sur les autres "
     "postes, puis recommencez."},
    {R"re(Invalid DBF file\.?)re",
     "Le fichier n'est pas une table dBase lisible. Vérifiez-le avec « tatamix-admin check »."},
    {R"re(The table (.*) is damaged: (.*)\.)re",
     "La table « %1 » est abîmée (%2) : elle n'est pas ouverte et rien n'y a été écrit. Vérifiez-la avec "
     "« tatamix-admin check », puis remettez-la depuis une sauvegarde."},
    {R"re(Open: file not found: "(.*)"\.?)re", "Le fichier « %1 » est introuvable. Vérifiez le dossier des données."},
    {R"re(Invalid record number: (-?\d+)\.?)re",
     "La fiche n° %1 n'existe plus. Rafraîchissez la table (Ctrl+R), puis recommencez."},
    {R"re(Key violation\..*)re",
     "Cette valeur est déjà dans l'index de la table. Vérifiez la table avec « tatamix-admin check »."},
    {R"re(Index file "(.*)" cannot be kept up to date; table is read-only\.?)re",
     "L'index « %1 » ne peut pas être tenu à jour : la table est en lecture seule. Vérifiez les droits du "
     "dossier des données."},
    // The association table's engine (Tatamix.db), whose codes carry no file name.
    {R"re(Unsupported file format\.?)re",
     "Le fichier de l'association (Tatamix.db) n'est pas une table Paradox lisible. Remettez-le depuis une "
     "sauvegarde."},
    {R"re(Invalid file\.?)re",
     "Le fichier de l'association (Tatamix.db) est abîmé. Remettez-le depuis une sauvegarde."},
    {R"re((?:Cannot open file|File not found)\.?)re",
     "Impossible d'ouvrir le fichier de l'association (Tatamix.db). Vérifiez qu'il est dans le dossier des "
     "données et que vous pouvez y écrire."},
    {R"re(Cannot (read|write) file\.?)re",
     "Le fichier de l'association (Tatamix.db) n'a pas pu être %1. Vérifiez le disque, puis recommencez."},
    {R"re(Table is locked by another user; try again\.?)re",
     "Le fichier de l'association est en cours de modification sur un autre poste. Recommencez dans un instant."},
    // The photo decoder.
    {R"re(JPEG error #(\d+)\.?)re",
     "Ce fichier n'est pas une image que Tatamix sait lire (JPEG abîmé ou d'un autre format ; erreur %1). "
     "Choisissez une image JPEG ou bitmap."},
    // The file layer and the C++ library.
    {R"re(filesystem error: cannot create director(?:y|ies): (.*) \[(.*)\])re",
     "Impossible de créer le dossier « %2 » : %1. Choisissez un dossier où vous pouvez écrire."},
    {R"re(filesystem error: (.*): (.*) \[(.*)\](?: \[.*\])?)re",
     "Opération impossible sur « %3 » : %2. Vérifiez le dossier, puis recommencez."},
    {R"re(cannot open "(.*)": (.*?)(?: \(.*by another handle\))?)re",
     "Impossible d'ouvrir le fichier « %1 » : %2. Vérifiez qu'aucun autre programme ne le tient, puis recommencez."},
    // The export writers.
    {R"re(The export was not saved: (.*))re", "%1"},
    {R"re(Cannot create the export file "(.*)": (.*))re",
     "Impossible de créer le fichier « %1 » : %2. Choisissez un autre dossier, puis recommencez"},
    {R"re(Cannot write the export file "(.*)": (.*))re",
     "Impossible d'écrire le fichier « %1 » : %2. Libérez de la place ou choisissez un autre dossier, puis "
     "recommencez"},
    {R"re(Cannot replace the export file "(.*)": (.*))re",
     "Impossible de remplacer le fichier « %1 » : %2. Fermez le programme qui l'a ouvert, puis recommencez"},
    {R"re(No free temporary name in "(.*)")re",
     "Aucun nom de fichier provisoire libre dans « %1 ». Faites de la place dans ce dossier, puis recommencez"},
    {R"re(No clipboard is available)re", "Le presse-papiers n'est pas disponible. Recommencez dans un instant"},
    {R"re(A spreadsheet holds at most (\d+) rows.*)re",
     "Une feuille de calcul ne contient pas plus de %1 lignes et cette liste en demande davantage. Exportez moins "
     "de fiches (avec un filtre) ou utilisez l'export XLSX (menu Club, « Exporter une sélection… »), qui en "
     "prend un million"},
    // The data folder.
    {R"re(cannot write in (.*) \(is the disk full\?\))re",
     "Impossible d'écrire dans « %1 » (disque plein ?). Libérez de la place, puis recommencez."},
    {R"re((.*) already exists; move it away first)re", "Le fichier « %1 » existe déjà : déplacez-le, puis recommencez."},
    {R"re((.*) is not a folder)re", "« %1 » n'est pas un dossier. Choisissez un dossier."},
};

// The system's reasons, as strerror gives them in English.
const Case kReasons[] = {
    {"Permission denied", "accès refusé"},
    {"Read-only file system", "le support est en lecture seule"},
    {"No space left on device", "le disque est plein"},
    {"Disk quota exceeded", "le quota du disque est dépassé"},
    {"No such file or directory", "fichier ou dossier introuvable"},
    {"Is a directory", "c'est un dossier"},
    {"Not a directory", "ce n'est pas un dossier"},
    {"File exists", "le fichier existe déjà"},
    {"Device or resource busy", "le fichier est occupé par un autre programme"},
    {"Input/output error", "erreur de lecture ou d'écriture du support"},
    {"Too many open files", "trop de fichiers ouverts"},
    {"Operation not permitted", "opération interdite"},
    {"read", "lu"},
    {"write", "écrit"},
    // The drawing of reports onto a printer or a PDF file.
    {"the printer or file cannot be drawn on", "l'imprimante ou le fichier refuse le dessin"},
    {"the printer or file refused a new page", "l'imprimante ou le fichier refuse une nouvelle page"},
    {"the printer or file could not be finished", "l'impression ou le fichier n'a pas pu être terminé"},
};

// The cases' patterns, compiled once.
const std::vector<QRegularExpression>& Expressions() {
  // Built on the first call and kept for the life of the program. Entry n belongs to kCases[n],
  // and Translate relies on that shared order. anchoredPattern makes a pattern cover the whole
  // message, so "Invalid file" does not catch a longer text that merely starts that way; the
  // option lets a dot match line breaks in messages of several lines.
  static const std::vector<QRegularExpression> compiled = [] {
    std::vector<QRegularExpression> out;
    for (const Case& c : kCases)
      out.emplace_back(QRegularExpression::anchoredPattern(QString::fromUtf8(c.pattern)),
                       QRegularExpression::DotMatchesEverythingOption);
    return out;
  }();
  return compiled;
}

// Declared ahead because Reason and Translate call each other.
QString Translate(const QString& message, int depth);

// Tries the fixed reasons first, ignoring case but not a trailing full stop. This is also how
// "read" captured from "Cannot read file" becomes "lu". Other text is tried as a full message one
// level deeper and comes back unchanged if no case fits.
QString Reason(const QString& text, int depth) {
  for (const Case& reason : kReasons)
    if (text.compare(QString::fromUtf8(reason.pattern), Qt::CaseInsensitive) == 0) return QString::fromUtf8(reason.french);
  return Translate(text, depth + 1);
}

// The message put in French by the first case it matches; unchanged when none does.
QString Translate(const QString& message, int depth) {
  // Limits the nesting: the message itself is level 0, captures are tried down to level 3, and
  // anything deeper is left as it stands.
  if (depth > 3) return message;
  for (size_t at = 0; at < std::size(kCases); ++at) {
    const QRegularExpressionMatch match = Expressions()[at].match(message);
    if (!match.hasMatch()) continue;
    QString french = QString::fromUtf8(kCases[at].french);
    // Each capture is translated before it is put in. For `The export was not saved: Cannot create
    // the export file "a.csv": Permission denied`, the outer case passes on everything after its
    // colon; the inner one keeps a.csv and turns the reason into "accès refusé". Counting down
    // keeps %1 from matching the start of a %10. A pattern without groups gives index 0 and skips
    // the loop.
    for (int i = match.lastCapturedIndex(); i >= 1; --i)
      french.replace(QStringLiteral("%") + QString::number(i), Reason(match.captured(i), depth));
    return french;
  }
  return message;
}

}  // namespace

// A guess from a list of telltale whole words, not a language test: English text with none of them
// passes as French. Callers give it the translated text, so an untranslated reason inside a French
// sentence is noticed as well.
bool LooksEnglish(const QString& message) {
  static const QRegularExpression english(
      QStringLiteral("\\b(the|cannot|can not|could not|error|failed|failure|invalid|not found|unknown|denied|"
                     "while|must|unsupported|too many|exists|is not|no such|refused|damaged|missing)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  // File names and quoted values are the user's, whatever their language.
  static const QRegularExpression names(QStringLiteral("«[^»]*»|\"[^\"]*\"|\\S*/\\S*"));
  QString words = message;
  // A blank is put in place of each name so that the words on either side don't run together.
  // Without this step a file called "missing.dat" would make a French message look English.
  words.replace(names, QStringLiteral(" "));
  return english.match(words).hasMatch();
}

// "Permission denied" gives "accès refusé"; "Invalid argument", which is in neither table, comes
// back between guillemets. LooksEnglish skips text in guillemets, so a sentence built around this
// result isn't taken for English because of it.
QString ReasonInFrench(const QString& reason) {
  const QString french = Reason(reason, 0);
  if (!LooksEnglish(french)) return french;
  return QStringLiteral("« %1 »").arg(french.trimmed());
}

// A message that matches no case and has no telltale word is returned as it came, which lets
// messages already in French through.
QString InFrench(const QString& message) {
  const QString french = Translate(message, 0);
  if (!LooksEnglish(french)) return french;
  // The detail goes inside parentheses followed by a full stop, so its own outer blanks and final
  // stops are removed: "Unknown error 5." shows as "(Unknown error 5).".
  QString detail = french.trimmed();
  while (detail.endsWith(u'.')) detail.chop(1);
  return QStringLiteral("Une erreur est survenue (%1). Notez ce message ; vérifiez la table avec "
                        "« tatamix-admin check », puis recommencez.")
      .arg(detail);
}

}  // namespace ui

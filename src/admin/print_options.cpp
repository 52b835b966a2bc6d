// print's row of the command table, without Qt: tatamix-admin lists and parses print as any
// other command, and its run (print_command.cpp) lies in the helper program that links Qt.
#include "admin/admin_command.h"

namespace admin {
namespace {

// One flat list serves every report, so where an option concerns only some of them its help text
// opens with their names. An option can differ in meaning and default from one report to another:
// --sheet falls back to 2x5 for cards but to 3x7 for labels. Nothing in the table itself ties an
// option to a report.
const platform::Option kOptions[] = {
    {"--report", "REPORT",
     "card, ages, belts, association, list, candidates, certificate, grade-book, reminders, annual, cards, labels, "
     "photos or attendance"},
    kDataOption,
    {"--pdf", "OUT.pdf", "the PDF file written"},
    {"--member", "RECNO",
     "card: the member's record number (default the first in surname order); certificate, grade-book: the member; "
     "reminders: that member's letter only; cards, labels, photos: that member alone"},
    {"--year", "YYYY", "ages, association: the year printed (default this year)"},
    {"--filter", "EXPR", "list, cards, labels, photos: the members EXPR selects, as the program's filters do"},
    {"--sheet", "SHEET", "cards: 2x5 (10 per A4 sheet, the default) or 1x1 (one per page); labels: 3x7 (default) or 2x7"},
    {"--start", "N", "labels: the first label position used on a partly used sheet (default 1)"},
    {"--grid", "CxR", "photos: columns x rows per page (default 4x5)"},
    {"--class", "NAME", "attendance: the class"},
    {"--month", "YYYY-MM", "attendance: the month"},
    {"--season-caption", "TEXT", "list: the season caption (default TOUTES SAISONS)"},
    {"--belt-caption", "TEXT", "list: the selection caption (default TOUTES CEINTURES)"},
    {"--date", "YYYY-MM-DD",
     "candidates: the exam date (the members who meet every rule on it); reminders: the letters' date and the day "
     "looked from (default today)"},
    {"--grade", "NAME", "certificate: the grade (default the member's highest)"},
    {"--season", "YYYY", "reminders, annual: the season's first year (default the current season)"},
    {"--days", "N", "reminders: also the documents expiring within N days (default 30)"},
};

}  // namespace

// The run function comes in as a pointer so that this code never names the one that needs Qt; the
// helper passes RunPrintCommand. The options have static storage, so the returned row can be kept
// for the life of the program.
Command PrintCommand(int (*run)(const Args& args, std::ostream& out)) {
  // --report and --pdf stand outside the brackets because they are required, while --class and
  // --month share one pair because attendance takes both. A new report name has to be added here
  // and in the help text of --report.
  return {"print",
          "print --report card|ages|belts|association|list|candidates|certificate|grade-book|reminders|annual|cards|"
          "labels|photos|attendance [--data DIR] [--member RECNO] [--year YYYY] [--filter EXPR] [--season-caption TEXT] "
          "[--belt-caption TEXT] [--date YYYY-MM-DD] [--grade NAME] [--season YYYY] [--days N] "
          "[--sheet 2x5|1x1|3x7|2x7] [--start N] [--grid CxR] [--class NAME --month YYYY-MM] --pdf OUT.pdf",
          "Writes one of the program's reports to a PDF file, as the program prints it.",
          "print --report list --filter \"CATEGORIE='Pupilles'\" --pdf /tmp/pupilles.pdf", kOptions, run};
}

}  // namespace admin

// import: members from a CSV, XLSX or ODS file (club/member_import.h). The first line is a
// summary of the file and the columns' fields, then one line per data row with its outcome,
// then a total. An import left unfinished by a crash is completed first, its rows listed.
#include <ostream>

#include "admin/admin_command.h"
#include "admin/progress.h"
#include "club/companion_table.h"
#include "club/member_import.h"
#include "club/sheet_reading.h"
#include "members/data_folder.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace admin {
namespace {

// The values of an import row are held in the ANSI code page, unlike its notes and reasons, which
// go to JsonString as they are.
std::string Ansi(const std::string& ansi) { return platform::ToUtf8(platform::kAnsiCodePage, ansi); }

// Writes one row of a plan as a JSON line, leaving out the keys that have nothing to say.
// RunImport uses it for the rows of an interrupted import as well as for those of the file.
void PrintRow(std::ostream& out, const club::ImportRow& row, bool dryRun) {
  out << "{\"row\":" << row.index << ",\"line\":" << row.line << ",\"outcome\":" << JsonString(club::OutcomeWord(row.outcome));
  if (row.member > 0) out << ",\"recno\":" << row.member;
  // `stored` is written just for outcomes that add or change a member, and not in a dry run, where
  // nothing could have been stored. A skipped or refused row has no such key.
  if (!dryRun && (row.outcome == club::RowOutcome::kCreated || row.outcome == club::RowOutcome::kDuplicateAdded ||
                  row.outcome == club::RowOutcome::kUpdated))
    out << ",\"stored\":" << (row.stored ? "true" : "false");
  if (row.resumed) out << ",\"interrupted\":true";
  if (!row.why.empty()) out << ",\"why\":" << JsonString(row.why);
  if (!row.notes.empty()) {
    out << ",\"notes\":[";
    for (size_t i = 0; i < row.notes.size(); ++i) out << (i ? "," : "") << JsonString(row.notes[i]);
    out << "]";
  }
  if (!row.values.empty()) {
    out << ",\"values\":{";
    for (size_t i = 0; i < row.values.size(); ++i)
      out << (i ? "," : "") << JsonString(row.values[i].first) << ":" << JsonString(Ansi(row.values[i].second));
    out << "}";
  }
  out << "}\n";
}

const char* KindWord(club::SheetData::Kind kind) {
  switch (kind) {
    case club::SheetData::Kind::kCsv: return "csv";
    case club::SheetData::Kind::kXlsx: return "xlsx";
    case club::SheetData::Kind::kOds: return "ods";
  }
  // Reached only by a value outside the enumeration; the switch has no default.
  return "";
}

// A tab gets a name so that it can be read in the output; another delimiter, such as a semicolon,
// is shown as itself.
std::string DelimiterName(char d) { return d == '\t' ? "tab" : std::string(1, d); }

// Finishes or shows an interrupted import, reads the file, settles which column goes to which
// field, plans the rows, writes them unless --dry-run is given, and prints the outcomes. A
// ClubError on the way becomes an AdminError at the end, except one from CheckMapping.
int RunImport(const Args& args, std::ostream& out) {
  const std::vector<std::string>& operands = args.Operands();
  if (operands.empty()) throw UsageError("which file?");
  if (operands.size() > 1) throw UsageError("unexpected argument " + operands[1]);
  const bool dryRun = args.Flag("--dry-run");
  club::DuplicateChoice duplicates = club::DuplicateChoice::kSkip;
  if (const auto d = args.Value("--duplicates")) {
    if (*d == "skip") duplicates = club::DuplicateChoice::kSkip;
    else if (*d == "update") duplicates = club::DuplicateChoice::kUpdate;
    else if (*d == "add") duplicates = club::DuplicateChoice::kAdd;
    else throw UsageError("--duplicates takes skip, update or add, not \"" + *d + "\"");
  }
  const std::filesystem::path folder = DataFolder(args);
  // Tested before any import work, so that a wrong --data folder gets a message that says what to
  // do.
  if (!platform::FileExists(folder / members::kMemberTableFile))
    throw AdminError((folder / members::kMemberTableFile).string() + " is missing; create it with tatamix-admin init");

  try {
    // An interrupted import first: its rows say which were stored before the interruption.
    if (dryRun) {
      // A dry run shows the pending rows without completing them, and so leaves out the
      // "completed" key written below.
      if (std::optional<club::ImportPlan> pending = club::PendingImport(folder)) {
        out << "{\"interrupted\":" << JsonString(club::ImportJournalPath(folder).string()) << ",\"rows\":" << pending->rows.size()
            << "}\n";
        // `false` although this is a dry run: these rows belong to an earlier real import, and
        // whether each was stored is what the reader needs to know.
        for (const club::ImportRow& row : pending->rows) PrintRow(out, row, false);
      }
    } else {
      // The number of rows is not known until ResumeImport reports it, so the callback sets the
      // total each time along with the position.
      TerminalProgress progress("tatamix-admin import");
      if (std::optional<club::ImportPlan> resumed = club::ResumeImport(folder, [&](int done, int total) {
            progress.SetTotal(total);
            progress.Set(done);
          })) {
        out << "{\"interrupted\":" << JsonString(club::ImportJournalPath(folder).string()) << ",\"rows\":" << resumed->rows.size()
            << ",\"completed\":true}\n";
        for (const club::ImportRow& row : resumed->rows) PrintRow(out, row, false);
      }
    }

    // Read after the interrupted import has been dealt with, so a missing or unreadable new file
    // does not keep the old import from being completed.
    const club::SheetData sheet = club::ReadSheetFile(operands[0]);
    // The code below takes the first row as the header and subtracts it from the row count, so
    // there must be at least one row.
    if (sheet.rows.empty()) throw AdminError(operands[0] + " holds no row");
    const std::vector<std::string>& header = sheet.rows.front();
    // Runs parallel to `header`: one entry per column, an empty string meaning that the column is
    // not imported. The guesses come first and --map then overrides them.
    std::vector<std::string> fields;
    for (const std::string& h : header) fields.push_back(club::GuessField(h));
    for (const std::string& map : args.Values("--map")) {
      // The last equals sign separates the two, so a header may contain one itself:
      // "Tel=home=PHONE" maps the column "Tel=home" to PHONE.
      const size_t eq = map.rfind('=');
      if (eq == std::string::npos) throw UsageError("--map takes COLUMN=FIELD, not \"" + map + "\"");
      const std::string column = platform::Trim(map.substr(0, eq));
      std::string field = platform::AsciiUpper(platform::Trim(map.substr(eq + 1)));
      // A dash becomes the empty field name, which takes a wrongly guessed column out of the
      // import.
      if (field == "-") field.clear();
      // header.size() means not found. The search does not stop at a match, so of several columns
      // with the same header the last is taken; the others can be reached by number.
      size_t index = header.size();
      for (size_t c = 0; c < header.size(); ++c)
        if (platform::Trim(header[c]) == column) index = c;
      // A number counts as a position only when no header has that text, so a column headed "2"
      // wins over the second column. Fewer than six digits keep std::stoul within range.
      if (index == header.size() && !column.empty() && column.find_first_not_of("0123456789") == std::string::npos &&
          column.size() < 6) {
        const size_t n = std::stoul(column);
        // Positions count from 1: "3" gives index 2. With 0, or a number beyond the last column,
        // `index` stays at not found and the option is refused.
        if (n >= 1 && n <= header.size()) index = n - 1;
      }
      if (index == header.size()) throw UsageError("--map " + map + ": the file has no column \"" + column + "\"");
      fields[index] = field;
    }
    // Caught here and not by the outer handler, because a bad mapping is cured on the command line
    // and should be reported as a usage error.
    try {
      club::CheckMapping(fields);
    } catch (const club::ClubError& e) {
      throw UsageError(std::string(e.what()) + " (give --map COLUMN=FIELD)");
    }

    out << "{\"file\":" << JsonString(std::filesystem::absolute(operands[0]).lexically_normal().string())
        << ",\"kind\":" << JsonString(KindWord(sheet.kind));
    if (sheet.kind == club::SheetData::Kind::kCsv)
      out << ",\"encoding\":" << JsonString(sheet.encoding) << ",\"delimiter\":" << JsonString(DelimiterName(sheet.delimiter));
    // The header row is not counted: a sheet of 31 rows reports 30.
    out << ",\"rows\":" << sheet.rows.size() - 1 << ",\"columns\":[";
    for (size_t c = 0; c < header.size(); ++c)
      out << (c ? "," : "") << "{\"header\":" << JsonString(header[c])
          << ",\"field\":" << (fields[c].empty() ? std::string("null") : JsonString(fields[c])) << "}";
    out << "]}\n";

    // The plan holds the outcome of each row before anything is written, which is why a dry run
    // can print the same rows and totals.
    club::ImportPlan plan = club::PlanImport(folder, sheet, fields, duplicates);
    if (!dryRun) {
      TerminalProgress progress("tatamix-admin import", plan.Writes());
      // The bar already has its total from plan.Writes(), so the second argument is ignored. If
      // RunImport throws, neither the row lines nor the total are printed.
      club::RunImport(folder, plan, [&](int done, int) { progress.Set(done); });
    }
    // Printed after RunImport, which works on the same plan, so that each row can say whether it
    // was stored.
    for (const club::ImportRow& row : plan.rows) PrintRow(out, row, dryRun);
    // A duplicate added on request is a new member and counts as created. In a dry run the figures
    // are those of the plan.
    out << "{\"created\":" << plan.Count(club::RowOutcome::kCreated) + plan.Count(club::RowOutcome::kDuplicateAdded)
        << ",\"updated\":" << plan.Count(club::RowOutcome::kUpdated)
        << ",\"skipped\":" << plan.Count(club::RowOutcome::kDuplicateSkipped)
        << ",\"refused\":" << plan.Count(club::RowOutcome::kRefused) << ",\"empty\":" << plan.Count(club::RowOutcome::kEmpty)
        << ",\"dry_run\":" << (dryRun ? "true" : "false") << "}" << std::endl;
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  return 0;
}

// The last value on --map marks it as repeatable; RunImport reads it with Values() and applies the
// entries in order, so a later one for the same column wins.
const platform::Option kOptions[] = {
    kDataOption,
    {"--dry-run", nullptr, "says what each row would do and writes nothing"},
    {"--map", "COLUMN=FIELD", "the column of that header (or number, from 1) goes to FIELD (- for none); repeatable", true},
    {"--duplicates", "skip|update|add", "a row with a member's surname, first name and birth date (default skip)"},
};

}  // namespace

const Command kImportCommand = {
    "import", "import [--data DIR] FILE [--dry-run] [--map COLUMN=FIELD ...] [--duplicates skip|update|add]",
    "Adds the members of a CSV, XLSX or ODS file, all or nothing, one line per row.",
    "import --dry-run adherents.csv --map \"Portable=PHONE\"", kOptions, RunImport};

}  // namespace admin

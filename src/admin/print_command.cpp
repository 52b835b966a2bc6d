// print: the report table, the data each report reads, and a PDF written through the
// renderer. Qt wants an application object for fonts and painting: this command makes one
// for itself, on the offscreen platform unless another was asked for.
#include "admin/print_command.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>

#include "admin/admin_command.h"
#include "admin/json_text.h"
#include "admin/progress.h"
#include "association/alp_table.h"
#include "club/grade_eligibility.h"
#include "club/grade_rules.h"
#include "club_reports/annual_report.h"
#include "club_reports/grade_papers.h"
#include "association/association_schema.h"
#include "members/data_folder.h"
#include "members/list_captions.h"
#include "members/member_messages.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "platform/file_place.h"
#include "platform/host.h"
#include "platform/locale.h"
#include "platform/regional.h"
#include "club_reports/club_papers_print.h"
#include "reports/association_sheet.h"
#include "reports/member_card.h"
#include "reports/member_list.h"
#include "club/document_register.h"
#include "club/grade_rules.h"
#include "club_reports/reminder_letters.h"
#include "reports/reference_sheets.h"
#include "pages/render/page_painter.h"

namespace admin {
namespace {

// What a report may read: the data folder, the member asked for, the printing year; for the
// list its selection and captions, and the view it walks while the pages are written.
struct PrintContext {
  std::filesystem::path folder;
  std::optional<int32_t> member;
  int year = 0;
  reports::ReportPictures pictures;
  std::optional<std::string> filter;                      // in the program's code page
  std::optional<std::string> seasonCaption, beltCaption;  // UTF-8
  // Owned here and not by the report function, since it must still exist when the PDF is written;
  // RunPrintCommand declares the context before the document, so the view outlives it.
  std::unique_ptr<dbf::DbfDataset> view;
  members::ListCaptions captions;
  // Filled from the same --date as date below, but only for candidates.
  std::optional<std::string> examDate;  // "yyyymmdd"
  std::optional<int> grade;
  std::optional<int> season, days;  // reminders
  std::optional<std::string> date;  // reminders: "yyyymmdd"
  club_reports::ClubPaper clubPaper = club_reports::ClubPaper::kCards;
  club_reports::PaperOptions paperOptions;
};

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// With --member, leaves the view on that record; without it, on the first. Record numbers run from
// 1 to RecordCount(), so 0 is refused too.
std::unique_ptr<dbf::DbfDataset> OpenMembers(const PrintContext& context) {
  auto view = OpenDataset({context.folder / members::kMemberTableFile, true}, false);
  if (context.member) {
    if (*context.member < 1 || *context.member > view->RecordCount())
      throw AdminError("no member record " + std::to_string(*context.member) + " in " +
                       (context.folder / members::kMemberTableFile).string());
    view->SetRecNo(*context.member);
    // Moving to a deleted record does not land on it, so a cursor that ends elsewhere is how a
    // deleted record is recognised.
    if (view->RecNo() != *context.member)
      throw AdminError("member record " + std::to_string(*context.member) + " is deleted");
  } else {
    view->First();
  }
  return view;
}

// The main view as the program holds it (every field, tag NOM), under --filter when given.
std::unique_ptr<dbf::DbfDataset> OpenMainView(const PrintContext& context) {
  const std::filesystem::path table = context.folder / members::kMemberTableFile;
  if (!std::filesystem::exists(table)) throw AdminError("no table file " + table.string());
  auto view = std::make_unique<dbf::DbfDataset>();
  // The order counts: the view is configured and made read-only before Open, the index is checked
  // before anything walks it, and the filter is set last, on the open view.
  members::ConfigureMemberView(*view, std::filesystem::absolute(context.folder));
  view->SetReadOnly(true);
  view->Open();
  RequireSoundMemberIndex(*view);
  if (context.filter) {
    SetViewFilter(*view, *context.filter);
    view->SetFiltered(true);
  }
  return view;
}

std::unique_ptr<pages::Document> Card(PrintContext& context) {
  auto view = OpenMembers(context);
  reports::MemberCard card;
  // The captions come from the season and belt boxes, and the belt box shows capitals.
  const bool any = !view->IsEmpty();
  card.Prepare(any ? view->FieldByName("SAISON").DisplayText() : std::string(),
               any ? platform::AnsiUpperCase(view->FieldByName("CEINTURES").DisplayText()) : std::string());
  return card.Lay(*view, context.pictures);
}

std::unique_ptr<pages::Document> Ages(PrintContext& context) {
  return reports::LayAgeSheet(context.year, context.pictures);
}

std::unique_ptr<pages::Document> Belts(PrintContext& context) { return reports::LayBeltSheet(context.pictures); }

std::unique_ptr<pages::Document> Association(PrintContext& context) {
  const std::filesystem::path path = context.folder / association::kAssociationTableFile;
  if (!std::filesystem::exists(path)) throw AdminError("no association table " + path.string());
  association::ALPTable table;
  // The database name is the folder with a closing slash; it, the table name and the read-only
  // flag are all set before Open.
  table.SetDatabaseName(std::filesystem::absolute(context.folder).string() + "/");
  table.SetTableName(association::kAssociationTableFile);
  table.SetReadOnly(true);
  table.Open();
  reports::AssociationSheet sheet;
  sheet.Prepare(std::to_string(context.year));
  return sheet.Lay(table, context.pictures);
}

// The main view as the program holds it (every field, tag NOM), with the filter and captions
// the filter commands would have left.
std::unique_ptr<pages::Document> List(PrintContext& context) {
  context.view = OpenMainView(context);
  // Captions arrive in UTF-8 from the command line and are stored in the ANSI code page; one not
  // given keeps the default of ListCaptions.
  if (context.seasonCaption) context.captions.SetReportLabel28(platform::Utf8ToAnsi(*context.seasonCaption));
  if (context.beltCaption) context.captions.SetReportLabel36(platform::Utf8ToAnsi(*context.beltCaption));
  return reports::LayMemberList(*context.view, context.captions, context.pictures);
}

// The club register's grade papers.
std::string TodayYmd() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Packs the date into one number: 15 October 2026 is 20260000 + 1000 + 15 = 20261015. The
  // padding of month and day comes from the arithmetic, with no formatting.
  const int ymd = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  return std::to_string(ymd);
}

// Shared by Certificate and GradeBook, which have no meaning without a member: a missing --member
// is a usage error, a holder that cannot be read an AdminError.
club_reports::GradeHolder Holder(const PrintContext& context) {
  if (!context.member) throw UsageError("which member? (--member RECNO)");
  try {
    return club_reports::ReadGradeHolder(context.folder, *context.member);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
}

std::unique_ptr<pages::Document> Candidates(PrintContext& context) {
  if (!context.examDate) throw UsageError("which exam? (--date YYYY-MM-DD)");
  std::string error;
  // A problem with the rules stops this report, because they decide who is on the list; Reminders
  // only warns about its own rules and carries on.
  const club::GradeRules rules = club::LoadRules(context.folder, &error);
  if (!error.empty()) throw AdminError(error);
  try {
    const club::ClubFacts facts = club::ReadClubFacts(context.folder);
    const std::vector<club::MemberEligibility> evaluated = club::EvaluateClub(facts, rules, *context.examDate);
    // Without the window's ticks, the candidates are the members who meet every rule.
    std::vector<int32_t> chosen;
    for (const club::MemberEligibility& e : evaluated)
      if (e.result.eligible) chosen.push_back(e.member);
    return club_reports::LayCandidateList(club_reports::ReadClubDetails(context.folder), context.pictures,
                                          *context.examDate,
                                          club_reports::CandidateLines(facts, evaluated, chosen, *context.examDate));
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
}

std::unique_ptr<pages::Document> Certificate(PrintContext& context) {
  const club_reports::GradeHolder holder = Holder(context);
  const club::GradeRow* row = nullptr;
  // With --grade, takes the row of that grade, the last one if it is recorded twice. Without it,
  // takes the highest grade; the strict comparison keeps the first row on a tie. row points into
  // holder.grades, so holder must stay alive until the certificate is laid.
  for (const club::GradeRow& r : holder.grades)
    if (context.grade ? r.grade == *context.grade : (!row || r.grade > row->grade)) row = &r;
  if (!row)
    throw AdminError("member record " + std::to_string(*context.member) + " has " +
                     (context.grade ? std::string("no ") + club::GradeName(*context.grade) + " recorded"
                                    : std::string("no grade recorded")) +
                     " (tatamix-admin grade list shows its grades)");
  return club_reports::LayGradeCertificate(club_reports::ReadClubDetails(context.folder), context.pictures, holder,
                                           *row, TodayYmd());
}

std::unique_ptr<pages::Document> GradeBook(PrintContext& context) {
  return club_reports::LayGradeBook(club_reports::ReadClubDetails(context.folder), context.pictures, Holder(context),
                                    TodayYmd());
}

// The reminder letters of the members of a season lacking documents (of one member with
// --member), dated --date, as the " Pièces manquantes" window prints them.
std::unique_ptr<pages::Document> Reminders(PrintContext& context) {
  std::string date = context.date.value_or(club::TodayYmd());
  const int season = context.season.value_or(club::SeasonOfDate(date));
  // Documents are judged at a date within the season, so it is held between 1 September and 31
  // August: for season 2026, 20270915 becomes 20270831, while 20261015 is kept. The letters still
  // carry the date itself. Text comparison is enough because both ends and the date have eight
  // digits.
  const std::string lookedFrom = std::clamp(date, std::to_string(season) + "0901", std::to_string(season + 1) + "0831");
  std::string error;
  const club::DocumentRules rules = club::LoadDocumentRules(context.folder, &error);
  if (!error.empty()) std::cerr << "tatamix-admin: " << error << std::endl;
  club::ClubPapers papers;
  try {
    papers = club::ReadClubPapers(context.folder);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  if (context.member && static_cast<size_t>(*context.member) >= papers.members.size())
    throw AdminError("no member record " + std::to_string(*context.member) + " in " +
                     (context.folder / members::kMemberTableFile).string());
  // Works out the whole club and then keeps the one member asked for; 30 is the default for
  // --days. A member who lacks nothing leaves an empty selection, which is passed on and is no
  // error here.
  std::vector<club::MemberPapers> selection =
      club::MissingPapers(papers, rules, season, lookedFrom, context.days.value_or(30));
  if (context.member)
    std::erase_if(selection, [&](const club::MemberPapers& one) { return one.member != *context.member; });
  std::vector<club::Family> families;
  try {
    families = club_reports::ReadFamilies(context.folder);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  return club_reports::LayReminderLetters(club_reports::RemindersOf(papers, selection, families), season,
                                          club_reports::ReadClubDetails(context.folder), context.pictures, date);
}

// The annual report for the general meeting: the season's figures and charts.
std::unique_ptr<pages::Document> Annual(PrintContext& context) {
  try {
    // Without --season, 0 is passed and the choice of season is left to LayAnnualReport.
    return club_reports::LayAnnualReport(context.folder, {context.season.value_or(0), {}, 10});
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
}

// The club's papers of a selection: the main view as List prints it, or the one member asked.
std::unique_ptr<pages::Document> ClubPaper(PrintContext& context) {
  club_reports::PaperRequest request;
  request.folder = context.folder;
  request.paper = context.clubPaper;
  request.options = context.paperOptions;
  std::unique_ptr<pages::Document> document;
  // Attendance gets no view: request.view and request.recordOf stay as PaperRequest leaves them,
  // and the folder is what it has to read from.
  if (request.paper != club_reports::ClubPaper::kAttendance) {
    // With --member the view stands on that record and currentOnly limits the paper to it;
    // otherwise the paper goes through the main view, filtered if --filter was given.
    if (context.member) {
      context.view = OpenMembers(context);
      request.currentOnly = true;
    } else {
      context.view = OpenMainView(context);
    }
    request.view = context.view.get();
    dbf::DbfDataset* view = context.view.get();
    // The lambda keeps a bare pointer, which stays valid because context.view owns the dataset for
    // as long as the context lives.
    request.recordOf = [view] { return view->PhysicalRecNo(); };
  }
  try {
    return club_reports::LayClubPaper(request, context.pictures);
  } catch (const club_reports::PaperError& e) {
    throw AdminError(e.what());
  }
}

// lay is more than the function to call: RunPrintCommand compares it to tell which options a
// report allows, so names that share a function, such as cards and labels, share those rules.
struct Report {
  const char* name;
  std::unique_ptr<pages::Document> (*lay)(PrintContext&);
};

// Every report the command prints, by the name --report takes.
const Report kReports[] = {
    {"card", Card},
    {"ages", Ages},
    {"belts", Belts},
    {"association", Association},
    {"list", List},
    {"candidates", Candidates},
    {"certificate", Certificate},
    {"grade-book", GradeBook},
    {"reminders", Reminders},
    {"annual", Annual},
    {"cards", ClubPaper},
    {"labels", ClubPaper},
    {"photos", ClubPaper},
    {"attendance", ClubPaper},
};

// Parses into 64 bits and tests the range before narrowing, so high must fit int32_t. Text that
// begins with '$' is refused here whatever ParseInteger makes of it. With 1 to 9999, "0" and
// "10000" are errors that quote the text given.
int32_t WholeArgument(const std::string& option, const std::string& text, int64_t low, int64_t high) {
  const std::optional<int64_t> value = platform::ParseInteger(text);
  if (!value || text.empty() || text[0] == '$' || *value < low || *value > high)
    throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not \"" + text + "\"");
  return static_cast<int32_t>(*value);
}

}  // namespace

// Makes the process's one QGuiApplication on the first call and does nothing on later ones, or
// when the host program has one already.
void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  // Qt reads this variable while the application is constructed, so it must be set before that; a
  // value the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps references to argc and argv for its whole life, hence static storage
  // rather than locals.
  static int argc = 1;
  static char name[] = "tatamix-admin";
  static char* argv[] = {name, nullptr};
  // Qt's notices (a missing runtime folder and the like) would break the one-line output.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Critical and fatal messages still reach standard error; the handler is in place before the
    // application is built, so start-up notices are dropped too.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  });
  static QGuiApplication application(argc, argv);
}

// Runs in four steps: find the report and refuse options that do not belong to it, fill a
// PrintContext with parsed values, let the report's lay function build the document, write it as
// PDF. Option combinations are judged before the data folder is looked up.
int RunPrintCommand(const Args& args, std::ostream& out) {
  const auto reportName = args.Value("--report");
  const auto member = args.Value("--member");
  const auto year = args.Value("--year");
  auto pdf = args.Value("--pdf");
  auto filter = FilterOption(args);
  auto seasonCaption = args.Value("--season-caption");
  auto beltCaption = args.Value("--belt-caption");
  const auto grade = args.Value("--grade");
  const auto season = args.Value("--season");
  const auto days = args.Value("--days");
  const auto date = args.Value("--date");
  RejectOperands(args);
  if (!reportName) throw UsageError("which report? (--report)");
  if (!pdf || pdf->empty()) throw UsageError("where to? (--pdf OUT.pdf)");
  const Report* report = nullptr;
  std::string names;
  // No early break: the loop also gathers every name for the message about an unknown report.
  for (const Report& r : kReports) {
    if (*reportName == r.name) report = &r;
    names += std::string(names.empty() ? "" : ", ") + r.name;
  }
  if (!report) throw UsageError("unknown report \"" + *reportName + "\" (" + names + ")");
  const bool clubPaper = report->lay == ClubPaper;
  // Captions fit only the list, while --filter also suits the club papers; attendance is then
  // excluded from it further down.
  if (report->lay != List && (seasonCaption || beltCaption || (filter && !clubPaper)))
    throw UsageError(
        "--filter, --season-caption and --belt-caption are for --report list (--filter also for cards, labels and "
        "photos)");
  club_reports::PaperOptions paperOptions;
  club_reports::ClubPaper paper = club_reports::ClubPaper::kCards;
  if (clubPaper) {
    try {
      // Wrong paper options are the user's mistake, so PaperError becomes UsageError here, while
      // in ClubPaper the same type becomes AdminError.
      paper = club_reports::PaperNamed(*reportName);
      paperOptions = club_reports::ReadPaperOptions(
          paper, {args.Value("--sheet"), args.Value("--start"), args.Value("--grid"), args.Value("--class"),
                  args.Value("--month")});
    } catch (const club_reports::PaperError& e) {
      throw UsageError(e.what());
    }
    if (paper == club_reports::ClubPaper::kAttendance && (member || filter))
      throw UsageError("--member and --filter are not for --report attendance");
  } else {
    for (const char* option : {"--sheet", "--start", "--grid", "--class", "--month"})
      if (args.Value(option)) throw UsageError(std::string(option) + " is for --report cards, labels, photos or attendance");
  }
  if (grade && report->lay != Certificate) throw UsageError("--grade is for --report certificate");
  if (date && report->lay != Candidates && report->lay != Reminders)
    throw UsageError("--date is for --report candidates and reminders");
  if (days && report->lay != Reminders) throw UsageError("--days is for --report reminders");
  if (season && report->lay != Reminders && report->lay != Annual)
    throw UsageError("--season is for --report annual and reminders");

  PrintContext context;
  context.folder = DataFolder(args);
  if (member) context.member = WholeArgument("--member", *member, 1, 0x7FFFFFFF);
  context.year = year ? WholeArgument("--year", *year, 1, 9999) : CurrentYear();
  if (!std::filesystem::is_directory(context.folder))
    throw AdminError("no data folder " + context.folder.string() + " (tatamix-admin init creates one)");
  // Comes before RefuseProtectedOutput, which can then turn down a --pdf that names one of the
  // tables.
  members::ProtectTableFiles(context.folder);
  try {
    platform::RefuseProtectedOutput(*pdf);
  } catch (const platform::FileError& e) {
    throw AdminError(e.what());
  }
  context.pictures = reports::LoadReportPictures(context.folder);
  context.filter = std::move(filter);
  context.seasonCaption = std::move(seasonCaption);
  context.beltCaption = std::move(beltCaption);
  if (grade) {
    context.grade = club::GradeOf(*grade);
    if (!context.grade)
      throw UsageError("--grade takes a belt as the belt list writes it (Blanches … Noires) or 1er dan … 10e dan, not \"" +
                       *grade + "\"");
  }
  if (season) {
    if (season->size() != 4) throw UsageError("--season takes a season's first year (2026 for 2026 - 2027), not \"" + *season + "\"");
    // The upper limit 9998 keeps season + 1 at four digits, which Reminders needs when it compares
    // the season's bounds as text: 9998 gives 99980901 and 99990831.
    context.season = WholeArgument("--season", *season, 1900, 9998);
  }
  if (days) context.days = WholeArgument("--days", *days, 0, 3660);
  if (date) {
    const std::string compact =
        date->size() == 10 && (*date)[4] == '-' && (*date)[7] == '-' ? date->substr(0, 4) + date->substr(5, 2) + date->substr(8, 2) : "";
    if (!club::IsDate(compact)) throw UsageError("--date takes a date YYYY-MM-DD, not \"" + *date + "\"");
    context.date = compact;
    if (report->lay == Candidates) context.examDate = compact;
  }
  context.clubPaper = paper;
  context.paperOptions = paperOptions;

  std::unique_ptr<pages::Document> document;
  try {
    // The report functions convert club and paper errors themselves; MemberError is handled here
    // once for all of them.
    document = report->lay(context);
  } catch (const members::MemberError& e) {
    // The member layer's messages are ANSI.
    throw AdminError(platform::AnsiToUtf8(e.what()));
  }
  document->SetAuthor(members::ClubName(context.folder));
  return WriteReportPdf(*document, *pdf, out);
}

// Needs a laid document but no prior Qt set-up, as it makes the application itself. A failure to
// write becomes an AdminError naming the full path; on success the JSON line gives the file and
// the page count.
int WriteReportPdf(pages::Document& document, const std::string& pdf, std::ostream& out) {
  EnsureGuiApplication();
  const std::string file = std::filesystem::absolute(pdf).lexically_normal().string();
  int pages = 0;
  try {
    // The progress display lives only inside the try block, so it is gone before the result line
    // or the error is printed.
    TerminalProgress progress("tatamix-admin print");
    pages = pages::WritePdf(document, QString::fromStdString(file), [&progress](int done) { progress.Set(done); });
  } catch (const std::runtime_error& e) {
    throw AdminError("cannot write " + file + ": " + e.what());
  }
  out << "{\"file\":" << JsonString(file) << ",\"pages\":" << pages << "}" << std::endl;
  return 0;
}

}  // namespace admin

// dump: the records as JSON Lines, walked through the dataset as the program walks them:
// the member table in surname order (tag NOM), another table in record order, or the tag
// --order names; --filter applies an expression as the program's filter commands do;
// deleted records only with --deleted. Records are written as they are walked, in pieces
// of bounded size, so memory stays the same whatever the table's size and a reader at the
// other end of a pipe sees the first records at once.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <ostream>
#include <vector>

#include "admin/admin_command.h"
#include "dbf/dataset/record_marks.h"
#include "dbf/dbf_cursor.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace admin {
namespace {

constexpr size_t kPieceBytes = 64 * 1024;
// A piece also goes when the record that joins it finds it this old: records of a filter
// that rarely matches are not held back until a whole piece is full.
constexpr auto kPieceAge = std::chrono::milliseconds(100);

void Send(std::ostream& out, std::string& piece) {
  errno = 0;
  out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  out.flush();
  if (!out) {
    std::string why = errno ? platform::SystemErrorText(errno) : "write error";
    throw AdminError("cannot write the records to the output (" + why +
                     "); check the free space where the output goes");
  }
  piece.clear();
}

int RunDump(const Args& args, std::ostream& out) {
  TableLocation where = TableFromOptions(args);
  const bool deleted = args.Flag("--deleted");
  const auto filter = FilterOption(args);
  const auto order = args.Value("--order");
  const bool recordOrder = args.Flag("--record-order");
  RejectOperands(args);
  if (order && recordOrder) throw UsageError("--order and --record-order exclude each other");
  if (order && order->empty()) throw UsageError("--order needs a tag name");

  auto view = OpenDataset(where, false);
  view->SetShowDeleted(deleted);
  std::string tag = order ? *order : !recordOrder && where.memberTable ? members::kMemberIndexTag : "";
  // A filtered walk in index order reads its records at random, one by one. The index check
  // reads every record anyway, in large pieces: it marks those that pass, and the walk reads
  // only the marked ones (again, since another holder may have changed them since) and those
  // appended after the check.
  std::unique_ptr<dbf::RecordFilter> test;
  dbf::RecordMarks marks;
  dbf::RecordTest shows;
  dbf::IndexFile::RecordVisitor mark;
  if (filter && !tag.empty()) {
    test = CompileViewFilter(*view, *filter);
    shows = [&](const uint8_t* record) {
      return (deleted || !dbf::DbfFile::IsDeleted(record)) && test->Accepts(record);
    };
    marks.Reset(view->GetDbfFile()->RecordCount());
    mark = [&](int32_t n, const uint8_t* record) {
      bool pass = true;  // a filter that fails on a record fails again in the walk, at its place
      try {
        pass = shows(record);
      } catch (...) {
      }
      marks.Set(n, pass);
    };
  }
  // An index left behind by another program: record order here, sorted below.
  const bool sortHere = !tag.empty() && IndexIsStale(*view, where, tag, std::cerr, mark);
  if (sortHere) {
  } else if (order) {
    view->SetIndexName(*order);
    if (view->IndexName().empty()) throw UsageError("no index tag " + *order + " for " + where.path.string());
  } else if (!recordOrder && where.memberTable) {
    view->SetIndexName(members::kMemberIndexTag);  // record order when the table has no such tag
  }
  const bool marked = test && !sortHere && !view->IndexName().empty();
  if (filter && !marked) {
    SetViewFilter(*view, *filter);
    view->SetFiltered(true);
  }
  RecordJsonWriter writer(*view->GetDbfFile());
  std::string piece;
  piece.reserve(kPieceBytes + 16 * 1024);
  auto sent = std::chrono::steady_clock::now();
  bool first = true;
  auto emit = [&](int32_t recNo, const uint8_t* record) {
    writer.Append(recNo, record, piece);
    piece += '\n';
    auto now = std::chrono::steady_clock::now();
    if (first || piece.size() >= kPieceBytes || now - sent >= kPieceAge) {
      Send(out, piece);
      sent = now;
      first = false;
    }
  };
  if (sortHere) {
    // The tag's order comes from the records themselves, so they are listed after the walk.
    dbf::DbfFile& table = *view->GetDbfFile();
    std::vector<int32_t> walk;
    for (view->First(); !view->Eof(); view->Next()) walk.push_back(view->PhysicalRecNo());
    SortByTag(*view, tag, walk);
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    for (int32_t n : walk) {
      if (!table.ReadRecord(n, record.data())) break;
      emit(n, record.data());
    }
  } else if (marked) {
    // The view's own cursor, stepped without the view: the walk reads records itself.
    dbf::WalkMarked(*view->Cursor(), *view->GetDbfFile(), marks, shows, emit);
  } else {
    for (view->First(); !view->Eof(); view->Next()) {
      // The record as the walk read it: the one place a record reaches the output.
      const uint8_t* record = view->ActiveRecord();
      if (!record) break;
      emit(view->PhysicalRecNo(), record);
    }
  }
  if (!piece.empty()) Send(out, piece);
  return 0;
}

const platform::Option kOptions[] = {
    kDataOption,
    kTableOption,
    {"--order", "TAG", "walks the index tag TAG (default NOM for the member table)"},
    {"--record-order", nullptr, "walks the records in file order"},
    {"--filter", "EXPR", "lists the records EXPR selects, as the program's filters do"},
    {"--deleted", nullptr, "lists the deleted records too"},
};

}  // namespace

const Command kDumpCommand = {
    "dump", "dump [--data DIR | --table FILE.dbf] [--order TAG | --record-order] [--filter EXPR] [--deleted]",
    "Prints every record as one JSON object per line.", "dump --filter \"CATEGORIE='Pupilles'\"", kOptions, RunDump};

}  // namespace admin

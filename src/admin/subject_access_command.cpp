// subject-access, run in the print helper: the member's holdings (club/subject_access.h) laid
// out as a paper (club_reports/subject_access_paper.h) written to a PDF, and written as JSON;
// both aside and put in place, the JSON first so a PDF present means both are.
#include <cstdio>

#include "admin/admin_command.h"
#include "admin/json_text.h"
#include "admin/print_command.h"
#include "club/companion_table.h"
#include "club/subject_access.h"
#include "club_reports/letterhead.h"
#include "club_reports/subject_access_paper.h"
#include "members/data_folder.h"
#include "pages/render/page_painter.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/regional.h"

namespace admin {
namespace {

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

std::string FieldsJson(const std::vector<club::HeldField>& fields) {
  std::string out = "{";
  for (const club::HeldField& f : fields) out += (out.size() > 1 ? "," : "") + JsonString(f.name) + ":" + JsonString(f.text);
  return out + "}";
}

std::string HoldingsJson(const club::MemberHoldings& held) {
  std::string out = "{\"member\":" + std::to_string(held.member) + ",\"fields\":" + FieldsJson(held.fields) +
                    ",\"photo\":" + (held.photo.empty() ? std::string("null") : JsonString(Base64(held.photo))) +
                    ",\"register\":{";
  for (size_t t = 0; t < held.tables.size(); ++t) {
    out += (t ? "," : "") + JsonString(held.tables[t].file) + ":[";
    for (size_t r = 0; r < held.tables[t].rows.size(); ++r)
      out += std::string(r ? "," : "") + "{\"_recno\":" + std::to_string(held.tables[t].rows[r].recNo) +
             ",\"fields\":" + FieldsJson(held.tables[t].rows[r].fields) + "}";
    out += "]";
  }
  out += "},\"files\":[";
  for (size_t i = 0; i < held.files.size(); ++i) out += (i ? "," : "") + JsonString(held.files[i]);
  return out + "]}\n";
}

std::string Today() {
  const platform::Date d = platform::DecodeDate(platform::Today());
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

int RunSubjectAccess(const Args& args, std::ostream& out) {
  RejectOperands(args);
  const auto member = args.Value("--member");
  const auto pdf = args.Value("--pdf");
  const auto json = args.Value("--json");
  if (!member) throw UsageError("whose data? (--member RECNO)");
  if (!pdf || pdf->empty()) throw UsageError("where to? (--pdf OUT.pdf)");
  if (member->empty() || member->size() > 10 || member->find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(*member) < 1 || std::stoll(*member) > 2147483647)
    throw UsageError("--member takes a record number, not \"" + *member + "\"");
  const std::filesystem::path folder = DataFolder(args);
  members::ProtectTableFiles(folder);
  club::MemberHoldings held;
  try {
    held = club::ReadMemberHoldings(folder, static_cast<int32_t>(std::stoll(*member)));
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  const std::string pdfFile = std::filesystem::absolute(*pdf).lexically_normal().string();
  try {
    if (json && !json->empty()) platform::WriteFileAside(*json, HoldingsJson(held));
  } catch (const platform::FileError& e) {
    throw AdminError(e.what());
  }
  auto document = club_reports::LaySubjectAccessPaper(held, club_reports::ReadClubDetails(folder),
                                                      reports::LoadReportPictures(folder), Today());
  EnsureGuiApplication();
  int pages = 0;
  try {
    pages = pages::WritePdf(*document, QString::fromStdString(pdfFile));
  } catch (const std::runtime_error& e) {
    throw AdminError("cannot write " + pdfFile + ": " + e.what());
  }
  out << "{\"member\":" << held.member << ",\"pdf\":" << JsonString(pdfFile) << ",\"pages\":" << pages;
  if (json && !json->empty()) out << ",\"json\":" << JsonString(std::filesystem::absolute(*json).lexically_normal().string());
  out << ",\"rows\":";
  size_t rows = 0;
  for (const auto& t : held.tables) rows += t.rows.size();
  out << rows << "}" << std::endl;
  return kExitOk;
}

}  // namespace

const Command kSubjectAccessRun = SubjectAccessCommand(RunSubjectAccess);

}  // namespace admin

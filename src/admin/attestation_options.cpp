// attestation's row of the command table, without Qt: like print, its run
// (attestation_command.cpp) lies in the helper program that links Qt.
#include "admin/admin_command.h"

namespace admin {
namespace {

const platform::Option kOptions[] = {
    kDataOption,
    {"--member", "RECNO", "the member's record number"},
    {"--season", "YYYY", "the season's first year (2026 for 2026 - 2027)"},
    {"--date", "YYYY-MM-DD", "the date the attestation is made on (default today)"},
    {"--pdf", "OUT.pdf", "the PDF file written"},
};

}  // namespace

Command AttestationCommand(int (*run)(const Args& args, std::ostream& out)) {
  return {"attestation",
          "attestation [--data DIR] --member RECNO --season YYYY [--date YYYY-MM-DD] --pdf OUT.pdf",
          "Writes a member's payment attestation for a season to a PDF file.",
          "attestation --member 12 --season 2026 --pdf /tmp/attestation.pdf", kOptions, run};
}

}  // namespace admin

// subject-access's row: the member's own copy of what the club holds on them, as a PDF (which
// needs the print helper's renderer) and a JSON file. Its run lies in the print helper.
#include "admin/admin_command.h"

namespace admin {

namespace {

const platform::Option kOptions[] = {
    kDataOption,
    {"--member", "RECNO", "the member's record number (_recno of dump)"},
    {"--pdf", "OUT.pdf", "the paper for the member: every field, the photo, the register rows"},
    {"--json", "OUT.json", "the same as JSON: every field, the photo (base64), every register row"},
};

}  // namespace

Command SubjectAccessCommand(int (*run)(const Args& args, std::ostream& out)) {
  return {"subject-access", "subject-access --member RECNO --pdf OUT.pdf [--json OUT.json] [--data DIR]",
          "Writes a member's own copy of what the club holds on them: a PDF and a JSON file.",
          "subject-access --data ~/Tatamix --member 12 --pdf /tmp/dupont.pdf --json /tmp/dupont.json", kOptions, run};
}

}  // namespace admin

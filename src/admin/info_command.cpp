// info: what a table file's header says, as one JSON object.
#include <cstdio>
#include <fstream>
#include <ostream>

#include "admin/admin_command.h"
#include "dbf/language_drivers.h"

namespace admin {
namespace {

// Two digits at least, so 3 gives "0x03". The mask keeps the value to one byte, and the text with
// its end mark takes five of the eight characters.
std::string HexByte(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", value & 0xFF);
  return buffer;
}

// Builds the whole object in `json` before writing, so an error while reading the table leaves no
// half object on the output.
int RunInfo(const Args& options, std::ostream& out) {
  const std::vector<std::string>& args = options.Operands();
  if (args.size() != 1) throw UsageError(args.empty() ? "which table?" : "one table only");
  auto table = OpenTable(std::filesystem::absolute(args.front()).lexically_normal(), false);
  // Points into the header held by the table, so `table` must stay open as long as `h` is used.
  const uint8_t* h = table->Header();
  std::string json = "{\"table\":" + JsonString(table->FileName().string());
  json += ",\"level\":" + std::to_string(dbf::TableLevelFromVersion(table->Version()));
  // The byte as stored: opening marks a table with memo fields in memory.
  char stored = static_cast<char>(h[0]);
  // The first byte is read again from the file itself. If that fails, `stored` keeps the value
  // from memory and the command carries on.
  if (std::ifstream in{table->FileName(), std::ios::binary}) in.read(&stored, 1);
  json += ",\"version_byte\":\"" + HexByte(static_cast<uint8_t>(stored)) + "\"";
  // Such a table names its language driver in 32 bytes from offset 32; the others have a single
  // byte at offset 29, printed in hexadecimal.
  if (table->Version() == dbf::dvBase7) {
    std::string name(reinterpret_cast<const char*>(h + 32), 32);
    // The text ends at the first zero byte; a name that fills all 32 bytes has none and is kept
    // whole.
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    json += ",\"language_driver\":" + JsonString(name);
  } else {
    json += ",\"language_driver\":\"" + HexByte(h[29]) + "\"";
  }
  json += ",\"code_page\":" + std::to_string(table->FileCodePage());
  json += ",\"records\":" + std::to_string(table->RecordCount());
  json += ",\"header_size\":" + std::to_string(table->HeaderSize());
  json += ",\"record_size\":" + std::to_string(table->RecordSize());
  json += ",\"production_index\":" + std::string(table->HasProductionIndexFlag() ? "true" : "false");
  json += ",\"fields\":[";
  const dbf::DbfFieldDefs& defs = table->FieldDefs();
  for (int i = 0; i < defs.Count(); ++i) {
    const dbf::DbfFieldDef& d = defs[i];
    if (i > 0) json += ",";
    json += "{\"name\":" + JsonString(TableTextToUtf8(*table, d.FieldName())) + ",\"type\":" +
            JsonString(std::string(1, d.NativeFieldType())) + ",\"size\":" + std::to_string(d.Size()) +
            ",\"decimals\":" + std::to_string(d.Precision()) + ",\"offset\":" + std::to_string(d.Offset()) + "}";
  }
  json += "]";
  // Without a memo file both keys are still written, as null, so a reader finds the same keys for
  // every table.
  if (dbf::MemoFile* memo = table->GetMemoFile()) {
    json += ",\"memo_file\":" + JsonString(memo->FileName().string());
    json += ",\"memo_block_size\":" + std::to_string(memo->BlockSize());
  } else {
    json += ",\"memo_file\":null,\"memo_block_size\":null";
  }
  out << json << "}" << std::endl;
  return 0;
}

}  // namespace

const Command kInfoCommand = {"info", "info FILE.dbf", "Prints what a table file's header says as one JSON object.",
                              "info ~/Tatamix/Tatamix.dbf", {}, RunInfo};

}  // namespace admin

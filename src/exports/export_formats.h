// The program's export formats, one row each: what the component writes (extension, writer),
// what tatamix-admin calls it, and the main window's command for it (menu entry, the file name
// it proposes, the message afterwards). Every reader of formats reads this table.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "exports/export_types.h"

namespace exports {

class ByteSink;
class CustomExport;
class ExportWriter;
struct ExportLayout;

// The main window's two sub-menus of exports.
enum class ExportMenu { kNone, kConvert, kExport };

struct ExportFormat {
  ExportType type;
  const char* extension;  // put on the file name by the component (the web page's follows its settings)
  std::unique_ptr<ExportWriter> (*writer)(const CustomExport& run, ByteSink& sink, const ExportLayout& layout);
  const char* cliWord;    // tatamix-admin export's word for it, and its other spelling or nullptr
  const char* cliAlias;
  const char* fileName;   // the name the program proposes (the component replaces its extension)
  // The main window's command; kNone for the formats it has none of.
  ExportMenu menu;
  const char* menuName;     // objectName
  const char* menuCaption;  // UTF-8, blanks included
  const char* menuKey;      // a key sequence in portable text, "" for none
  const char* name;         // as the message afterwards names it
  bool showsEveryone;       // the main view's filter is switched off first (the export view keeps its own)
  bool fileMessage;         // "Le fichier a bien été enregistré" rather than "La table ..."
};

// In the main window's menu order, then the formats it has no entry for.
std::span<const ExportFormat> ExportFormats();

// The row of `type`; every type has one.
const ExportFormat& FormatOf(ExportType type);

// The row tatamix-admin's `word` names (its word or the other spelling), nullptr for none.
const ExportFormat* FormatNamed(std::string_view word);

}  // namespace exports

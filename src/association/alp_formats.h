// What the association engine knows about file formats: the 17-entry recognition table
// (tried in order on the first 2048 bytes, the entry's position is the format number), the
// families that decide layouts and encodings, the field kinds, and the DOS-to-Windows
// translation applied to dBase and Clarion strings.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "association/alp_bytes.h"

namespace association {

constexpr size_t kHeaderBufferSize = 2048;
constexpr int kFormatCount = 17;

enum class Family { fmNone, fmDBase, fmParadox, fmClarion, fmPrivate };
using enum Family;

// Field kinds, numbered as the private format stores them.
enum class FieldKind : uint8_t {
  fkUndefined = 0,
  fkString = 1,
  fkSmallInt = 2,
  fkInteger = 3,
  fkWord = 4,
  fkLogical = 5,
  fkFloat = 6,
  fkCurrency = 7,
  fkBCD = 8,
  fkDate = 9,
  fkTime = 10,
  fkDateTime = 11,
  fkBytes = 12,
  fkVarBytes = 13,
  fkAutoInc = 14,
  fkBlob = 15,
  fkMemo = 16,
  fkGraphic = 17,
  fkFmtMemo = 18,
  fkParadoxOle = 19,
  fkDBaseOle = 20,
  fkTypedBinary = 21,
  fkADT = 26,
  fkArray = 27,
  fkReference = 28,
};
using enum FieldKind;

// True for the numbers the kind list defines.
bool IsDefinedKind(int code);

// The format number (1 to 16) whose tests all pass on `header` (the first bytes of a file;
// bytes past its end count as zero), or 0 when none does.
int RecognizeFormat(Bytes header);
// "UNKNOWN", "dBASE3", ..., "QVR"; empty for a number outside the table.
std::string_view FormatName(int format);
Family FamilyOf(int format);

// The byte a blank field is filled with: 20h for dBase, 00h for Paradox and Clarion.
uint8_t BlankByte(Family family);
// Bytes before the record data: 1 for dBase and the private format, 5 for Clarion.
int PrefixLength(Family family);

// The translation of dBase and Clarion string bytes.
uint8_t TranslateDosByte(uint8_t byte);

}  // namespace association

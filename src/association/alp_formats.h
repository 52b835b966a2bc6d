// What the association engine knows about file formats: the 17-entry recognition table
// (tried in order on the first 2048 bytes, the entry's position is the format number), the
// families that decide layouts and encodings, the field kinds, and the DOS-to-Windows
// translation applied to dBase and Clarion strings.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "association/alp_bytes.h"
#include "platform/field_type.h"

namespace association {

constexpr size_t kHeaderBufferSize = 2048;
constexpr int kFormatCount = 17;

enum class Family { fmNone, fmDBase, fmParadox, fmClarion, fmPrivate };
using enum Family;

// Field kinds are the shared field types, whose ordinals the private format stores; the fk
// names are the ones the format's layouts are written with.
using FieldKind = platform::FieldType;
inline constexpr FieldKind fkUndefined = FieldKind::Unknown;
inline constexpr FieldKind fkString = FieldKind::String;
inline constexpr FieldKind fkSmallInt = FieldKind::Smallint;
inline constexpr FieldKind fkInteger = FieldKind::Integer;
inline constexpr FieldKind fkWord = FieldKind::Word;
inline constexpr FieldKind fkLogical = FieldKind::Boolean;
inline constexpr FieldKind fkFloat = FieldKind::Float;
inline constexpr FieldKind fkCurrency = FieldKind::Currency;
inline constexpr FieldKind fkBCD = FieldKind::BCD;
inline constexpr FieldKind fkDate = FieldKind::Date;
inline constexpr FieldKind fkTime = FieldKind::Time;
inline constexpr FieldKind fkDateTime = FieldKind::DateTime;
inline constexpr FieldKind fkBytes = FieldKind::Bytes;
inline constexpr FieldKind fkVarBytes = FieldKind::VarBytes;
inline constexpr FieldKind fkAutoInc = FieldKind::AutoInc;
inline constexpr FieldKind fkBlob = FieldKind::Blob;
inline constexpr FieldKind fkMemo = FieldKind::Memo;
inline constexpr FieldKind fkGraphic = FieldKind::Graphic;
inline constexpr FieldKind fkFmtMemo = FieldKind::FmtMemo;
inline constexpr FieldKind fkParadoxOle = FieldKind::ParadoxOle;
inline constexpr FieldKind fkDBaseOle = FieldKind::DBaseOle;
inline constexpr FieldKind fkTypedBinary = FieldKind::TypedBinary;
inline constexpr FieldKind fkADT = FieldKind::ADT;
inline constexpr FieldKind fkArray = FieldKind::Array;
inline constexpr FieldKind fkReference = FieldKind::Reference;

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

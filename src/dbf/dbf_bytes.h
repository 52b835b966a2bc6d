// Byte layouts of the engine's files: explicit little- and big-endian fields read from and
// written to byte buffers. Callers check bounds once, at the record or block level.
#pragma once

#include "platform/bytes.h"

namespace dbf {

using platform::ReadBE16;
using platform::ReadBE32;
using platform::ReadBE64;
using platform::ReadLE16;
using platform::ReadLE32;

using platform::WriteBE16;
using platform::WriteBE32;
using platform::WriteBE64;
using platform::WriteLE16;
using platform::WriteLE32;

using platform::BitsToDouble;
using platform::DoubleBits;

}  // namespace dbf

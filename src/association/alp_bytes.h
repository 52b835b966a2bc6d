// The association engine reads its formats through the platform's checked byte readers; a field
// outside its span throws std::out_of_range, which the engine turns into "Invalid file".
#pragma once

#include "platform/checked_bytes.h"

namespace association {

using platform::Bytes;
using platform::MutableBytes;
using platform::CheckRange;
using platform::Checked;
using platform::FieldAt;
using platform::ReadU8;
using platform::ReadLE16;
using platform::ReadLE32;
using platform::ReadLE64;
using platform::ReadBE16;
using platform::ReadBE32;
using platform::ReadBE64;
using platform::WriteU8;
using platform::WriteLE16;
using platform::WriteLE32;
using platform::WriteLE64;
using platform::WriteBE16;
using platform::WriteBE32;
using platform::WriteBE64;
using platform::BitsToDouble;
using platform::DoubleBits;

}  // namespace association

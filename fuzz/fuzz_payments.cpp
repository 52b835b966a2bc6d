// The payment register (Reglements.dbf) of any bytes beside a sound index: its rows read
// and grouped, the table checked, then a payment recorded, which first removes the rows of
// split payments left incomplete. Refusing the table with a ClubError is fine.
#include <cstdint>

#include "club/companion_table.h"
#include "club/payment_register.h"
#include "fuzz_club_folder.h"

namespace {

// The member folder with an empty register, whose index each input's table is put beside.
const std::string& RegisterIndex() {
  static const std::string bytes = [] {
    { club::PaymentRegister made(fuzz::MemberFolder(), true, true); }
    return fuzz::ReadFile(fuzz::MemberFolder() / "Reglements.mdx");
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterIndex();
  const std::filesystem::path folder = fuzz::FreshFolder();
  fuzz::WriteFile(folder / club::kPaymentTableFile, data, size);
  try {
    {
      club::PaymentRegister reading(folder, false, false);
      const club::PaymentRows rows = reading.Rows();
      for (const club::PaymentRow& row : rows.rows) club::DisplayDate(row.received);
      reading.Table().Check();
    }
    club::PaymentRow cash;
    cash.member = 1;
    cash.season = 2026;
    cash.received = "20261002";
    cash.cents = 12550;
    club::RecordPayment(folder, cash);
  } catch (const club::ClubError& e) {
    fuzz::Refused(e);
  }
  return 0;
}

/*
 * Each setter stores its own copy of the text, then calls OnChange if one is set; Reset writes
 * both captions before its single call.
 */
#include "members/list_captions.h"

namespace members {

void ListCaptions::SetReportLabel28(std::string_view text) {
  season_ = std::string(text);
  Changed();
}

void ListCaptions::SetReportLabel36(std::string_view text) {
  selection_ = std::string(text);
  Changed();
}

void ListCaptions::Reset() {
  season_ = kAllSeasons;
  selection_ = kAllBelts;
  Changed();
}

void ListCaptions::Changed() {
  if (OnChange) OnChange();
}

}  // namespace members

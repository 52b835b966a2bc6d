// What the member windows share for a run: the two views of the member table, the member list's
// captions and the filter commands over both. Start-up creates it before the windows and hands
// it to those that need it; it outlives them all.
#pragma once

#include <filesystem>

#include "members/filters.h"
#include "members/list_captions.h"
#include "members/member_views.h"

namespace members {

class MemberSession {
 public:
  // The views are set up over the member table in `dataFolder`, not opened.
  explicit MemberSession(std::filesystem::path dataFolder)
      : dataFolder_(std::move(dataFolder)), views_(dataFolder_), filters_(views_, captions_) {}
  MemberSession(const MemberSession&) = delete;
  MemberSession& operator=(const MemberSession&) = delete;

  const std::filesystem::path& DataFolder() const { return dataFolder_; }
  MemberViews& Views() { return views_; }
  ListCaptions& Captions() { return captions_; }
  // The commands need the views open.
  MemberFilters& Filters() { return filters_; }

 private:
  std::filesystem::path dataFolder_;
  MemberViews views_;
  ListCaptions captions_;
  MemberFilters filters_;
};

}  // namespace members

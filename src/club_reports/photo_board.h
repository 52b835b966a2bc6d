// The photo board (" Trombinoscope") of a selection: each member's photo with the first name,
// the surname and the belt under it, in a grid of the user's choice; a member without a photo
// shows a neutral frame in its place.
#pragma once

#include <memory>
#include <vector>

#include "club_reports/letterhead.h"
#include "club_reports/printed_members.h"
#include "pages/document.h"

namespace club_reports {

inline constexpr int kMaxBoardColumns = 8, kMaxBoardRows = 10;

// `columns` 1 … kMaxBoardColumns, `rows` 1 … kMaxBoardRows.
std::unique_ptr<pages::Document> LayPhotoBoard(std::vector<PrintedMember> members, int columns, int rows,
                                               const ClubDetails& club);

}  // namespace club_reports

// Wallet-size member cards (85.6 × 54 mm, the size of a bank card): the club's logo and name,
// the season, the member's photo, name, age category, belt and licence number, and a QR code
// of the card's code (club/member_code.h) drawn as filled squares, so it prints sharp at any
// resolution. Ten to an A4 sheet with cutting marks, or one per page for a card printer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "club_reports/letterhead.h"
#include "club_reports/printed_members.h"
#include "pages/document.h"

namespace club_reports {

inline constexpr double kCardWidth = 85.6, kCardHeight = 54;

enum class CardLayout {
  kSheet,   // 2 × 5 on A4 portrait, cutting marks around the grid
  kSingle,  // one card per page of the card's own size
};

// The QR code of `text` as its modules: `width` × `width` booleans, true for dark, row by
// row. Throws std::runtime_error when the library cannot encode it.
struct QrModules {
  int width = 0;
  std::vector<bool> dark;
};
QrModules EncodeQr(std::string_view text);
// The dark modules of `qr` as filled rectangles in `box` (a square), one per run of dark
// modules along a row.
void AddQrCode(std::vector<pages::Item>& items, const QrModules& qr, const pages::BoxMm& box);

std::unique_ptr<pages::Document> LayMemberCards(std::vector<PrintedMember> members, CardLayout layout,
                                                const ClubDetails& club, const reports::ReportPictures& pictures);

}  // namespace club_reports

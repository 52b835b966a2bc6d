// Address labels on the common A4 sheets of self-adhesive labels: one label per member of the
// selection (name, address, postal code and town), starting at any position of a sheet already
// partly used.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "club_reports/printed_members.h"
#include "pages/document.h"

namespace club_reports {

enum class LabelSheet {
  k3x7,  // 21 labels of 63.5 × 38.1 mm
  k2x7,  // 14 labels of 99.1 × 38.1 mm
};

struct LabelGeometry {
  int columns, rows;
  double width, height, left, top, pitchX, pitchY;
};
const LabelGeometry& GeometryOf(LabelSheet sheet);

// The selection with the members of one family (the payments' Familles.dbf) that has an
// address replaced by one label of the family, where its first member stood: the payer's name
// (else "Famille " and the first member's surname) and the family's address. Members of no
// family, or of one without an address, keep their own label. Throws club::ClubError.
std::vector<PrintedMember> OneLabelPerFamily(std::vector<PrintedMember> members, const std::filesystem::path& folder);

// `start` is the first label position used on the first sheet (1 = top left, across then
// down): the ones before it stay blank.
std::unique_ptr<pages::Document> LayAddressLabels(std::vector<PrintedMember> members, LabelSheet sheet, int start);

}  // namespace club_reports

// The club's details as its papers print them (certificates, attestations, letters, cards),
// read from the association table, and the letterhead that puts them at the top of a page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pages/report_page.h"
#include "reports/report_pictures.h"

namespace club_reports {

// UTF-8, blanks around each text dropped; empty where the association table names nothing.
struct ClubDetails {
  std::string name;         // TITRE
  std::string affiliation;  // NUMERO, the federation's affiliation number
  std::string president;    // PRESIDE
  std::string secretary;    // SECRET
  std::string treasurer;    // TRESOR
  std::string address;      // ADRESSE
  std::string postalCode;   // CODEPOSTAL
  std::string town;         // VILLE
  std::string phone;        // PHONECLUB
  std::string email;        // MAILCLUB
  std::string web;          // WEBCLUB

  // "45200 MONTARGIS", or what of it is there.
  std::string PostalLine() const;
};

// The details of `dataFolder`'s association table; all empty when the table is missing or
// cannot be read (a paper still prints, without them).
ClubDetails ReadClubDetails(const std::filesystem::path& dataFolder);

// The letterhead at the top of an A4 page inside its margins: the logo on the left, the club's
// name, address and contact lines beside it, a grey rule under them. Returns the height it
// takes (millimetres from `topMm`). `widthMm` is what it may take across (less inside a frame).
double AddLetterhead(std::vector<pages::Item>& items, const ClubDetails& club, const reports::ReportPictures& pictures,
                     double topMm = 0, double widthMm = 190);

// "Fait à MONTARGIS, le 02/01/2027" (without the town when the club has none); `date` is
// "yyyymmdd".
std::string DoneAtLine(const ClubDetails& club, const std::string& yyyymmdd);

}  // namespace club_reports

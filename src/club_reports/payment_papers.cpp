// The attestation and the deposit slip laid out on A4 pages inside the margins: the
// letterhead, a title, the text, a table of amounts (continued on the next page when long),
// the total, the place and date, the signature line.
#include "club_reports/payment_papers.h"

#include <algorithm>

#include "club/age_category.h"
#include "club/money.h"
#include "pages/fixed_document.h"
#include "platform/codepage.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

using pages::Align;
using reports::sheet::Text;

// Width in mm that items may take, counted from the left margin. The tables below end exactly on
// it: 150 + 40 in the attestation, 156 + 34 in the deposit slip, so a change here means moving
// their columns too.
constexpr double kWidth = 190;
constexpr double kRow = 6;
constexpr double kBottom = 262;  // the last table row ends above it, leaving the signature

// The line is drawn as a filled grey box 0.3 mm high; `left` and `width` default to the full text
// width.
void Rule(std::vector<pages::Item>& items, double top, double left = 0, double width = kWidth) {
  items.push_back(pages::ShapeItem{{left, top, width, 0.3}, 0, pages::kGrey, true, pages::kGrey});
}

// One table column, with `left` and `width` in mm from the margin. Rows are matched to columns by
// position, so the cells of a row must be pushed in the order of the columns.
struct Column {
  const char* heading;
  double left, width;
  Align align;
};

// Table rows from `top`, a heading row first; returns where the last row ends.
double Table(std::vector<pages::Item>& items, const std::vector<Column>& columns,
             const std::vector<std::vector<std::string>>& rows, double top) {
  // The table takes one more row height than it has rows: n rows from `top` end at top + (n + 1) ×
  // 6. Both callers count on this when they work out how many rows fit.
  for (const Column& c : columns) items.push_back(Text({c.left, top, c.width, kRow}, c.heading, 10, c.align, true));
  top += kRow;
  // The rule lies 0.8 mm above the first row, within the heading row's height, so it adds nothing
  // to the height of the table.
  Rule(items, top - 0.8);
  for (const std::vector<std::string>& row : rows) {
    // Bounded by both sizes: a row shorter than the columns leaves its last cells blank, and cells
    // beyond the last column are dropped.
    for (size_t i = 0; i < columns.size() && i < row.size(); ++i)
      items.push_back(Text({columns[i].left, top, columns[i].width, kRow}, row[i], 10, columns[i].align));
    top += kRow;
  }
  return top;
}

// For texts taken from the club's data, which are bytes in its code page. The texts of ClubDetails
// go on the page without this conversion.
std::string Utf8(int cp, const std::string& bytes) { return platform::ToUtf8(cp, bytes); }

// Only the length is tested: eight characters are taken as yyyymmdd and displayed, any other
// length, the empty string included, gives "date inconnue".
std::string Born(const club::Fingerprint& f) {
  return f.birth.size() == 8 ? club::DisplayDate(f.birth) : std::string("date inconnue");
}

std::string SeasonText(int season) { return std::to_string(season) + " - " + std::to_string(season + 1); }

// Takes 22 mm from `top`: the place and date on the left, then the role 10 mm lower and the name
// 16 mm lower, both in the right part from 110 mm. It does not check the room left on the page.
void Signature(std::vector<pages::Item>& items, const ClubDetails& details, const std::string& yyyymmdd, double top,
               const char* role, const std::string& name) {
  items.push_back(Text({0, top, kWidth, kRow}, DoneAtLine(details, yyyymmdd), 10, Align::kLeft, false, pages::kBlack,
                       "DoneAt"));
  items.push_back(Text({110, top + 10, 80, kRow}, role, 10, Align::kLeft));
  items.push_back(Text({110, top + 16, 80, kRow}, name, 10, Align::kLeft, true, pages::kBlack, "Signatory"));
}

// Returns the page and sets `y` to where its text may begin, 8 mm below the position AddLetterhead
// returns. Positions on this page count from the margins until Placed shifts them, so a finished
// page has to go through Placed exactly once.
pages::Page NewPage(const ClubDetails& details, const reports::ReportPictures& pictures, double& y) {
  pages::Page page;
  y = AddLetterhead(page.items, details, pictures) + 8;
  return page;
}

// Items were laid from the margins: move them onto the page.
pages::Page Placed(const pages::Page& laid) {
  // Only the setup and the items are carried over; anything else set on the laid page would be
  // lost here.
  pages::Page page;
  page.setup = laid.setup;
  pages::PlaceItems(page, laid.items, page.setup.marginMm, page.setup.marginMm);
  return page;
}

}  // namespace

// Each entry starts a page of its own, and the pages of all entries follow one another in the
// order of `who`. An exception for one entry abandons the whole document, and an empty `who` gives
// a document without pages.
std::unique_ptr<pages::Document> LayAttestations(const club::ClubPayments& club, const ClubDetails& details,
                                                 const std::vector<AttestationFor>& who, const std::string& yyyymmdd,
                                                 const reports::ReportPictures& pictures) {
  const int cp = club.codePage;
  std::vector<pages::Page> pagesOut;
  const std::vector<Column> columns = {
      {"Date", 0, 30, Align::kLeft}, {"Mode de règlement", 32, 60, Align::kLeft},
      {"Référence", 94, 56, Align::kLeft}, {"Montant", 150, 40, Align::kRight}};
  for (const AttestationFor& one : who) {
    // `members` is indexed by record number, so index 0 is no member. An entry whose recNo differs
    // from its index does not hold that record and is refused like a number out of range.
    if (one.member < 1 || static_cast<size_t>(one.member) >= club.members.size() ||
        club.members[one.member].recNo != one.member)
      throw club::ClubError("no member record " + std::to_string(one.member));
    const club::MemberFacts& m = club.members[one.member];
    // The total printed below is the balance's `paid`, not a sum of the rows listed, so BalanceOf
    // and PaymentsOf must count the same payments of the member and season for the page to add up.
    const club::Balance balance = club::BalanceOf(club, one.member, one.season);
    std::vector<club::PaymentRow> paid = club::PaymentsOf(club.payments, m, one.season);
    std::vector<std::vector<std::string>> rows;
    for (const club::PaymentRow& r : paid) {
      // A cheque shows its number after "n° " and then its bank; the other methods show the number
      // field alone.
      std::string reference = r.method == club::PaymentMethod::kCheque ? "n° " + Utf8(cp, r.number) + " " + Utf8(cp, r.bank)
                                                                       : Utf8(cp, r.number);
      rows.push_back({club::DisplayDate(r.received), club::MethodCaption(r.method), reference, club::FormatAmount(r.cents)});
    }
    const std::string name = Utf8(cp, m.fingerprint.firstName) + " " + Utf8(cp, m.fingerprint.surname);
    double y = 0;
    pages::Page page = NewPage(details, pictures, y);
    page.items.push_back(Text({0, y, kWidth, 9}, "Attestation de paiement", 16, Align::kCentre, true, pages::kBlack, "Title"));
    y += 14;
    // From here to the end of the loop body this string hides the parameter `club`, so whatever is
    // needed from the register must be read above. `club::FormatAmount` still compiles because a
    // name before `::` is looked up among namespaces and types only.
    std::string club = details.name.empty() ? std::string("l'association") : details.name;
    if (!details.affiliation.empty()) club += " (n° d'affiliation " + details.affiliation + ")";
    const std::string intro = "Je soussigné(e), " +
                              (details.president.empty() ? std::string("président(e)") : details.president + ", président(e)") +
                              " de " + club + ", atteste que";
    page.items.push_back(Text({0, y, kWidth, 2 * reports::sheet::kLineHeight}, intro, 11, Align::kLeft, false,
                              pages::kBlack, "Intro"));
    y += 2 * reports::sheet::kLineHeight + 2;
    page.items.push_back(Text({10, y, kWidth - 10, kRow}, name + ", né(e) le " + Born(m.fingerprint), 11, Align::kLeft,
                              true, pages::kBlack, "Member"));
    y += kRow + 2;
    page.items.push_back(Text({0, y, kWidth, 2 * reports::sheet::kLineHeight},
                              "est membre du club pour la saison " + SeasonText(one.season) +
                                  " et a réglé au club les sommes suivantes :",
                              11, Align::kLeft, false, pages::kBlack, "Season"));
    y += 2 * reports::sheet::kLineHeight + 4;
    // The table, continued on further pages when it does not fit above the signature.
    size_t at = 0;
    // The body runs at least once, so a member without payments still gets the heading row, with
    // the sentence about no payment under it.
    do {
      // Rows that end by 222 mm (262 − 40), less one for the heading row. With y at 60: (222 − 60)
      // / 6 − 1 = 26 rows, and the table ends at 60 + 27 × 6 = 222. The minimum of 1 makes each
      // pass consume a row, without which the loop would not end on a page that starts too low.
      const size_t fit = static_cast<size_t>(std::max(1.0, (kBottom - 40 - y) / kRow - 1));
      std::vector<std::vector<std::string>> part(rows.begin() + static_cast<std::ptrdiff_t>(at),
                                                 rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), at + fit)));
      at += part.size();
      y = Table(page.items, columns, part, y);
      // The page is closed only while rows remain, so the last one stays open for the total and
      // the signature. A continuation page repeats the letterhead but not the title or the text,
      // so its table starts higher and takes more rows.
      if (at < rows.size()) {
        pagesOut.push_back(Placed(page));
        page = NewPage(details, pictures, y);
      }
    } while (at < rows.size());
    if (rows.empty()) {
      page.items.push_back(Text({0, y, kWidth, kRow}, "Aucun règlement enregistré pour cette saison.", 10, Align::kLeft));
      y += kRow;
    }
    Rule(page.items, y + 0.5);
    y += 2;
    // Placed at the left edges and widths of the reference and amount columns, so the totals line
    // up under them; keep these numbers in step with `columns`.
    page.items.push_back(Text({94, y, 56, kRow}, "Total réglé", 10, Align::kLeft, true));
    page.items.push_back(Text({150, y, 40, kRow}, club::FormatAmount(balance.paid), 10, Align::kRight, true, pages::kBlack, "Total"));
    y += kRow;
    // Printed only when something is still due; a settled or overpaid season shows the total
    // alone.
    if (balance.Owed() > 0) {
      page.items.push_back(Text({94, y, 56, kRow}, "Reste à régler", 10, Align::kLeft));
      page.items.push_back(Text({150, y, 40, kRow}, club::FormatAmount(balance.Owed()), 10, Align::kRight, false,
                                pages::kBlack, "Owed"));
      y += kRow;
    }
    y += 6;
    page.items.push_back(Text({0, y, kWidth, 2 * reports::sheet::kLineHeight},
                              "Attestation délivrée pour servir et valoir ce que de droit. Une cotisation n'étant pas "
                              "un don, elle n'ouvre pas droit à réduction d'impôt.",
                              9, Align::kLeft));
    y += 2 * reports::sheet::kLineHeight + 8;
    Signature(page.items, details, yyyymmdd, y, "Le président", details.president);
    pagesOut.push_back(Placed(page));
  }
  return std::make_unique<pages::FixedDocument>(std::move(pagesOut));
}

std::unique_ptr<pages::Document> LayDepositSlip(const std::vector<club::Cheque>& cheques, int codePage,
                                                const ClubDetails& details, const std::string& slip,
                                                const std::string& yyyymmdd, const reports::ReportPictures& pictures) {
  const std::vector<Column> columns = {{"", 0, 10, Align::kRight},
                                       {"N° du chèque", 14, 36, Align::kLeft},
                                       {"Banque", 52, 50, Align::kLeft},
                                       {"Tireur", 104, 52, Align::kLeft},
                                       {"Montant", 156, 34, Align::kRight}};
  // All rows are built before they are split into pages, so the numbering in the first column runs
  // on from page to page and the total covers the whole slip.
  std::vector<std::vector<std::string>> rows;
  int64_t total = 0;
  for (size_t i = 0; i < cheques.size(); ++i) {
    const club::Cheque& c = cheques[i];
    total += c.cents;
    // One line per cheque: number and bank come from its First() entry, the amount from the
    // cheque's own cents.
    rows.push_back({std::to_string(i + 1), platform::ToUtf8(codePage, c.First().number),
                    platform::ToUtf8(codePage, c.First().bank), platform::ToUtf8(codePage, c.Drawer()),
                    club::FormatAmount(c.cents)});
  }
  std::vector<pages::Page> out;
  size_t at = 0;
  // Unlike the attestation, every page repeats the letterhead, the title and the deposit line. An
  // empty list still gives one page, with an empty table and "0 chèque, total".
  do {
    double y = 0;
    pages::Page page = NewPage(details, pictures, y);
    page.items.push_back(Text({0, y, kWidth, 9}, "Bordereau de remise de chèques n° " + slip, 16, Align::kCentre, true,
                              pages::kBlack, "Title"));
    y += 12;
    page.items.push_back(Text({0, y, kWidth, kRow},
                              "Remis le " + club::DisplayDate(yyyymmdd) + " au crédit du compte de " +
                                  (details.name.empty() ? std::string("l'association") : details.name),
                              10, Align::kLeft));
    y += kRow + 4;
    // Rows that end by 242 mm (262 − 20), less the heading row. With y at 50: (242 − 50) / 6 − 1 =
    // 31 rows, ending at 50 + 32 × 6 = 242.
    const size_t fit = static_cast<size_t>((kBottom - 20 - y) / kRow - 1);
    std::vector<std::vector<std::string>> part(rows.begin() + static_cast<std::ptrdiff_t>(at),
                                               rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), at + fit)));
    at += part.size();
    y = Table(page.items, columns, part, y);
    // The same condition that ends the loop, so the count, the total and the signature appear on
    // the last page only.
    if (at >= rows.size()) {
      Rule(page.items, y + 0.5);
      y += 2;
      // The plural starts at two, as French writes 0 and 1 in the singular.
      page.items.push_back(Text({52, y, 100, kRow},
                                std::to_string(cheques.size()) + (cheques.size() > 1 ? " chèques" : " chèque") + ", total",
                                10, Align::kLeft, true));
      page.items.push_back(Text({156, y, 34, kRow}, club::FormatAmount(total), 10, Align::kRight, true, pages::kBlack,
                                "Total"));
      y += kRow + 8;
      Signature(page.items, details, yyyymmdd, y, "Le trésorier", details.treasurer);
    }
    out.push_back(Placed(page));
  } while (at < rows.size());
  return std::make_unique<pages::FixedDocument>(std::move(out));
}

// Does not throw for a record number out of range, unlike LayAttestations: the name is then left
// out, as in "Attestation 2026-2027.pdf".
std::string AttestationFileName(const club::ClubPayments& club, const AttestationFor& who) {
  std::string name = "Attestation";
  if (who.member >= 1 && static_cast<size_t>(who.member) < club.members.size()) {
    const club::Fingerprint& f = club.members[who.member].fingerprint;
    name += " " + platform::ToUtf8(club.codePage, f.surname) + " " + platform::ToUtf8(club.codePage, f.firstName);
  }
  name += " " + std::to_string(who.season) + "-" + std::to_string(who.season + 1) + ".pdf";
  // A slash in a name would be read as a folder separator when the file is saved: "DUPONT/MARTIN"
  // becomes "DUPONT-MARTIN".
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

}  // namespace club_reports

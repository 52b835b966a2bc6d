// The band walk. A page is: page header at the top margin, the title band on the first page,
// then rows from the page's first record while they fit, the page footer ending at the bottom
// margin, and the paper's own items over everything. The column header goes with the page's
// first row, so a page without records (the empty selection) has none.
//
// State between calls: the bookmark of each page's first record (one per page, however long
// the list), the record the next page starts on, the last record laid out, and a few pages.
// Every call leaves the dataset on the last record the forward walk laid out.
#include "pages/band_document.h"

#include <stdexcept>
#include <utility>

namespace pages {
namespace {

// Heights add up in binary fractions: a row that fits exactly must not lose its place to rounding.
constexpr double kFitSlackMm = 1e-6;

}  // namespace

BandDocument::BandDocument(BandLayout layout, data::DataSet& source, std::string title, size_t pagesKept)
    : layout_(std::move(layout)), source_(source), title_(std::move(title)), pagesKept_(pagesKept < 1 ? 1 : pagesKept) {
  if (!layout_.detail) throw std::invalid_argument("a band report needs a detail band");
}

double BandDocument::FooterTopMm() const {
  return layout_.setup.heightMm - layout_.setup.marginMm - layout_.pageFooter.heightMm;
}

int BandDocument::KnownPageCount() { return static_cast<int>(pageStarts_.size()); }

bool BandDocument::Complete() { return complete_; }

int BandDocument::PageCount() {
  while (!complete_) LayNext();
  return KnownPageCount();
}

Page BandDocument::PageAt(int index) {
  if (index < 0) throw std::out_of_range("page " + std::to_string(index + 1));
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->first != index) continue;
    kept_.splice(kept_.begin(), kept_, it);
    return kept_.front().second;
  }
  while (index >= KnownPageCount() && !complete_) LayNext();
  if (index >= KnownPageCount())
    throw std::out_of_range("page " + std::to_string(index + 1) + " of " + std::to_string(KnownPageCount()));
  for (const auto& [kept, page] : kept_)
    if (kept == index) return page;

  // An earlier page that was dropped: again from its first record, then back to the walk.
  Laid laid;
  {
    data::ControlsDisabler quiet(source_);
    if (mode_ == Mode::kRecords) source_.GotoBookmark(pageStarts_[static_cast<size_t>(index)]);
    laid = LayPage(index);
    ReturnToWalk();
  }
  Keep(index, laid.page);
  return laid.page;
}

void BandDocument::Start() {
  if (!source_.Active()) {
    mode_ = Mode::kClosed;
    if (layout_.needData) layout_.needData(layout_);
  } else {
    source_.First();
    mode_ = source_.IsEmpty() ? Mode::kEmpty : Mode::kRecords;
  }
  if (layout_.beforePrint) layout_.beforePrint(layout_);
  started_ = true;
}

void BandDocument::LayNext() {
  if (complete_) return;
  data::ControlsDisabler quiet(source_);
  if (!started_) {
    Start();
  } else if (pageStarts_.empty()) {
    if (mode_ == Mode::kRecords) source_.First();
  } else {
    source_.GotoBookmark(next_);
  }
  const int index = KnownPageCount();
  const data::Bookmark start = mode_ == Mode::kRecords ? source_.GetBookmark() : data::Bookmark{};
  // A page that fails halfway is not counted: asking again lays it out from its start.
  Laid laid = LayPage(index);
  pageStarts_.push_back(start);
  complete_ = laid.last;
  if (laid.lastRecord) lastListed_ = laid.lastRecord;
  if (!complete_) next_ = source_.GetBookmark();
  Keep(index, laid.page);
  ReturnToWalk();
}

BandDocument::Laid BandDocument::LayPage(int index) {
  const PageSetup& setup = layout_.setup;
  const double left = setup.marginMm;
  const double footerTop = FooterTopMm();
  Laid laid;
  Page& page = laid.page;
  page.setup = setup;
  double top = setup.marginMm;
  PlaceItems(page, layout_.pageHeader.items, left, top);
  top += layout_.pageHeader.heightMm;
  if (index == 0) {
    PlaceItems(page, layout_.title.items, left, top);
    top += layout_.title.heightMm;
  }

  if (mode_ == Mode::kRecords) {
    bool firstRow = true;
    for (;;) {
      if (source_.Eof()) {
        laid.last = true;
        break;
      }
      Band row = layout_.detail(&source_);
      const double header = firstRow ? layout_.columnHeader.heightMm : 0;
      // A page always takes one row, or a band taller than the page would never print.
      if (!firstRow && top + row.heightMm > footerTop + kFitSlackMm) break;
      if (firstRow) {
        PlaceItems(page, layout_.columnHeader.items, left, top);
        top += header;
        firstRow = false;
      }
      PlaceItems(page, row.items, left, top);
      top += row.heightMm;
      laid.lastRecord = source_.GetBookmark();
      source_.Next();
    }
  } else {
    // Need-data hands over one row, which then heads its column; the empty selection none.
    if (mode_ == Mode::kClosed) {
      PlaceItems(page, layout_.columnHeader.items, left, top);
      top += layout_.columnHeader.heightMm;
    }
    PlaceItems(page, layout_.detail(nullptr).items, left, top);
    laid.last = true;
  }

  PlaceItems(page, layout_.pageFooter.items, left, footerTop);
  PlaceItems(page, layout_.pageItems, 0, 0);
  return laid;
}

void BandDocument::Keep(int index, const Page& page) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->first == index) {
      kept_.erase(it);
      break;
    }
  }
  kept_.emplace_front(index, page);
  while (kept_.size() > pagesKept_) kept_.pop_back();
}

void BandDocument::ReturnToWalk() {
  // At the end of the whole walk the dataset already stands on the last record, at its end.
  if (mode_ == Mode::kRecords && lastListed_ && source_.GetBookmark() != lastListed_) source_.GotoBookmark(lastListed_);
}

}  // namespace pages

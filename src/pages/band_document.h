// A report made of bands that walks a dataset: the page header on every page, the title once
// at the start of the first page, the column header above the first row of every page, one
// detail band per record, the page footer at the bottom of every page and items placed on the
// paper itself on every page. A detail band that no longer fits above the page footer starts
// a new page.
//
// Pages are laid out as the dataset is walked, never all at once: a page asked for is laid
// out from where the walk stands, an earlier one again from the bookmark of its first record.
// Only a few pages are kept, so memory follows the pages shown, not the record count.
#pragma once

#include "pages/document.h"

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "data/data_set.h"

namespace pages {

struct BandLayout {
  PageSetup setup;
  Band pageHeader;
  Band title;
  Band columnHeader;
  Band pageFooter;
  std::vector<Item> pageItems;  // in paper coordinates
  // The detail band of the dataset's current record; `record` is null for the empty row that
  // an empty selection or a closed dataset prints. Every call must give the same height.
  std::function<Band(data::DataSet* record)> detail;
  // Raised once when the walk starts on a dataset that is not open; one empty row follows.
  std::function<void(BandLayout&)> needData;
  // Raised once when the walk starts, after needData: the place to fill texts read at print
  // time (the report's captions), which every page then shares.
  std::function<void(BandLayout&)> beforePrint;
};

class BandDocument : public Document {
 public:
  // Walks `source` in its current order and filter (moving its current record: the walk
  // leaves it on the last record laid out). `source` outlives the document; its order,
  // filter and records must not change while the document is used.
  BandDocument(BandLayout layout, data::DataSet& source, std::string title, size_t pagesKept = 4);
  BandDocument(const BandDocument&) = delete;
  BandDocument& operator=(const BandDocument&) = delete;

  std::string Title() const override { return title_; }
  int KnownPageCount() override;
  bool Complete() override;
  int PageCount() override;
  Page PageAt(int index) override;

  // Where the detail bands of a page may go: below the page's top margin and above its page
  // footer (millimetres from the paper's top).
  double FooterTopMm() const;

 private:
  enum class Mode { kRecords, kEmpty, kClosed };
  struct Laid {
    Page page;
    bool last = false;
    data::Bookmark lastRecord;  // the page's last record
  };

  void Start();
  // Lays out page `index` from the dataset's current record (the page's first one).
  Laid LayPage(int index);
  void LayNext();
  void Keep(int index, const Page& page);
  // Back to the last record of the forward walk, after laying out an earlier page again.
  void ReturnToWalk();

  BandLayout layout_;
  data::DataSet& source_;
  std::string title_;
  size_t pagesKept_;

  bool started_ = false;
  bool complete_ = false;
  Mode mode_ = Mode::kRecords;
  std::vector<data::Bookmark> pageStarts_;  // first record of each page laid out
  data::Bookmark next_;                     // the first record of the next page
  data::Bookmark lastListed_;               // the last record the forward walk laid out
  std::list<std::pair<int, Page>> kept_;    // most recently used first
};

}  // namespace pages

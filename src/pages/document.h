// A report ready to be shown, printed or written: its pages, laid out on demand so a long
// report opens at once and keeps only the pages asked for.
#pragma once

#include "pages/report_page.h"

#include <string>

namespace pages {

class Document {
 public:
  virtual ~Document() = default;

  // The preview window's title (" Aperçu avant impression" for every report of the program).
  virtual std::string Title() const = 0;
  // Pages laid out so far; at least 1 once the first page was asked for.
  virtual int KnownPageCount() = 0;
  // True once the last page is known.
  virtual bool Complete() = 0;
  // Lays out the remaining pages (without keeping them) and returns the page count.
  virtual int PageCount() = 0;
  // Page `index` (from 0), laid out as far as needed; throws std::out_of_range past the end.
  virtual Page PageAt(int index) = 0;
};

}  // namespace pages

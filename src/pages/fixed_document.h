// A document whose pages are all known when it is made (the one-page reports).
#pragma once

#include "pages/document.h"

#include <string>
#include <vector>

namespace pages {

inline constexpr const char* kPreviewTitle = " Aperçu avant impression";

class FixedDocument : public Document {
 public:
  explicit FixedDocument(std::vector<Page> pages, std::string title = kPreviewTitle);

  std::string Title() const override { return title_; }
  int KnownPageCount() override { return static_cast<int>(pages_.size()); }
  bool Complete() override { return true; }
  int PageCount() override { return static_cast<int>(pages_.size()); }
  Page PageAt(int index) override;

 private:
  std::vector<Page> pages_;
  std::string title_;
};

}  // namespace pages

/*
 * Hands out copies of pages stored at construction; nothing is laid out later.
 */
#include "pages/fixed_document.h"

#include <stdexcept>
#include <utility>

namespace pages {

FixedDocument::FixedDocument(std::vector<Page> pages, std::string title)
    : pages_(std::move(pages)), title_(std::move(title)) {}

Page FixedDocument::PageAt(int index) {
  // Messages count from 1: index 1 of a one-page document reports "page 2 of 1".
  if (index < 0 || index >= static_cast<int>(pages_.size()))
    throw std::out_of_range("page " + std::to_string(index + 1) + " of " + std::to_string(pages_.size()));
  return pages_[static_cast<size_t>(index)];
}

}  // namespace pages

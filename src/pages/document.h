// A report ready to be shown, printed or written: its pages, laid out on demand so a long
// report opens at once and keeps only the pages asked for.
#pragma once

#include "pages/report_page.h"

#include <string>
#include <utility>

namespace pages {

// What a saved file says about itself. Texts are UTF-8; an empty one is left out.
struct DocumentFacts {
  std::string name;    // the report and its member or season: "Fiche de l' adhérent — BAUDRIER Jérôme"
  std::string author;  // the club's name, from the association's details
  bool kept = false;   // a document people keep (a member card, an attestation): PDF/A-1b
};

class Document {
 public:
  virtual ~Document() = default;

  // Set by the report that lays the document out (name, kept) and by its caller (author).
  const DocumentFacts& Facts() const { return facts_; }
  void SetFacts(DocumentFacts facts) { facts_ = std::move(facts); }
  void SetAuthor(std::string author) { facts_.author = std::move(author); }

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

 private:
  DocumentFacts facts_;
};

}  // namespace pages

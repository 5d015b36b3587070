// The pages of a document, in reading order. On the document's thread.
#pragma once

#include <vector>

#include "ruze-content/pdf/document.h"

namespace ruze::content::pdf {

// Both point into the document and are never null.
struct Page {
  const PdfObject* dictionary;
  const PdfObject* resources;  // its own or inherited; the null object when there are none
};

// The pages of the tree below the catalog `root`. When that gives none, every object that calls
// itself a page, by object number.
std::vector<Page> find_pages(PdfDocument& document, const PdfObject& root);

}  // namespace ruze::content::pdf

// Finds a file's objects by searching its bytes. The cross-reference table is never read, so a
// damaged or cut-off file still gives whatever objects it has. On the document's thread.
#pragma once

#include "ruze-content/pdf/document.h"

namespace ruze::content::pdf {

// Defines the objects that stand in the file itself. Of two with one number the later wins.
void scan_objects(PdfDocument& document);

// What the trailers and the cross-reference streams say.
struct Trailer {
  bool encrypted = false;
  PdfObject root;  // failing theirs, a reference to some catalog; else null
  Held root_held;  // what the trailer that names it holds
};

Trailer read_trailers(PdfDocument& document);

// Defines the members of the object streams, except where the file itself has that number.
void unpack_object_streams(PdfDocument& document);

}  // namespace ruze::content::pdf

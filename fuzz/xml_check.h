// SPDX-License-Identifier: GPL-3.0-or-later
// A small check that a document is well-formed XML 1.0, for the map files
// (KML, GPX), without an XML library.
#pragma once

#include <string_view>

namespace kavrell::fuzz {

// Whether `doc` is well-formed as the map files write XML: the declaration
// <?xml version="1.0" encoding="UTF-8"?> and a line end, then one root
// element holding elements and character data; every tag closed in order;
// names of ASCII name characters; attribute values quoted; in character
// data and values no "<", no "]]>", and "&" only as a reference to a
// predefined entity or a character; valid UTF-8 of characters XML 1.0
// allows throughout (no control characters but tab, LF and CR); blanks
// only outside the root. Comments, CDATA sections and a document type are
// not accepted: the map files write none.
bool WellFormedXml(std::string_view doc);

}  // namespace kavrell::fuzz

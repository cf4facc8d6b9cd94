// Reading the kit's small list texts: comma lists of integers (stored index
// lists, data files) and rows of text assets and downloaded lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The integers of a comma-separated text, in order. Each piece is a 32-bit signed
// decimal with an optional leading sign and blanks around it; a piece that is
// not one (empty, a word, beyond 32 bits) is skipped, so a damaged stored list
// loses only its bad pieces. The empty text gives an empty list.
std::vector<int> StringToIntList(std::string_view value);

// The rows of a text: CR LF is read as LF, then the text is split at every LF.
// Every row is kept, empty ones too (a final LF ends in one empty row); the
// empty text is one empty row.
std::vector<std::string> SplitRows(std::string_view text);

// The pieces of `text` between the separators, empty ones included.
std::vector<std::string> SplitText(std::string_view text, char separator);

}  // namespace kit

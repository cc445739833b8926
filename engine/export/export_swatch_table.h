// Swatch colours of a document as a table from 8-bit RGB to the swatch's own CMYK values, and the
// rewriting of one decoded PDF content stream so that those colours are written as DeviceCMYK.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace svgexport {

struct CmykColor {
  double c = 0;
  double m = 0;
  double y = 0;
  double k = 0;
};

// Key: R << 16 | G << 8 | B. The first swatch that yields a key wins.
using SwatchCmykTable = std::map<int, CmykColor>;

// The CMYK swatches of the document's `se:swatches` list that the document uses; empty when the
// list is missing or malformed.
SwatchCmykTable parse_swatch_cmyk(std::string_view svg);

// The tables of several page texts joined: a key already taken by an earlier page keeps its value.
SwatchCmykTable merge_swatch_tables(const std::vector<std::string>& svgs);

// Rewrites the colour operators of one decoded content stream whose RGB value is in `table`.
// True (with the new bytes and the number of replaced operators) when at least one was replaced.
bool rewrite_content_colors(std::string_view stream, const SwatchCmykTable& table, std::string& out,
                            int& replaced);

// Whether the document is in CMYK mode: its colour-mode attribute, else whether it has a usable
// CMYK swatch.
bool document_mode_is_cmyk(std::string_view svg);

// Integers as integers, other values with at most four decimals and no trailing zeros.
std::string format_pdf_number(double value);
// "c m y k" with format_pdf_number.
std::string format_cmyk(const CmykColor& color);

// A content-stream token: its text and byte range [start, end).
struct ContentToken {
  std::string_view text;
  std::size_t start = 0;
  std::size_t end = 0;
};
std::vector<ContentToken> tokenize_content(std::string_view stream);

// The numeric operands right before tokens[op] (at most limit + 1 of them), in stream order;
// `first` receives the index of the first one taken (op when none).
std::vector<double> collect_operands(const std::vector<ContentToken>& tokens, std::size_t op,
                                     std::size_t limit, std::size_t* first = nullptr);

// Whether `text` is made only of digits, '+', '-', '.' and reads completely as a number.
bool read_pdf_number(std::string_view text, double& out);

}  // namespace svgexport

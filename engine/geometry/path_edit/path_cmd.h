// Path data as the anchor and segment editors see it: one record per command, in two forms.
//
// The written form keeps every command instance as the text spells it (letter case, H and V,
// relative numbers). The editing form has upper-case letters and absolute coordinates only, with
// H and V turned into L, and keeps S, T and A as written (their reflected or centre data is not
// filled in). Every record of the editing form holds exactly the count of numbers of its letter.
//
// A node index is a position in the editing list, M and Z included: the anchor at index i is the
// end point of command i, the segment at index i runs from the end of command i-1 to the end of
// command i, and a Z's segment returns to its subpath's start.
//
// Two notations are written: the editing notation (absolute letters, "x,y" pairs, numbers rounded
// to five decimals, "z" for closing) and the compact relative saving notation of documents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"

namespace svgscene {

struct PathCmd {
  char cmd = 0;
  std::vector<double> args;
};

// Numbers of one repetition of a command letter (either case); -1 for a letter that is not a
// path command. Z takes 0.
int path_cmd_arg_count(char letter);

// The end point (last two numbers) of a record of the editing form; (0, 0) when it has none.
Point path_cmd_end(const PathCmd& c);

// Five decimals ("%.5f"), read back, then the shortest round-trip text; non-finite and zero of
// either sign give "0". 1.234567 gives "1.23457", 2.0 gives "2".
std::string short_float(double v);
// short_float(x) "," short_float(y).
std::string short_float_pair(double x, double y);

// Splits "d" text into its command instances as written. Tokenising ends at the first number that
// cannot be read, dropping the incomplete repetition; "inf", "nan", hexadecimal spellings and
// numbers beyond the range of a double count as unreadable.
std::vector<PathCmd> tokenize_path_d(std::string_view d);

// The editing form of "d" text (see above). A path that does not begin with M starts at (0, 0).
std::vector<PathCmd> parse_path_cmds(std::string_view d);

// The editing notation of a list in the editing form. Records with another letter, or without
// the numbers their letter needs, are skipped.
std::string write_path_cmds(const std::vector<PathCmd>& cmds);

// "d" text re-expressed in the editing notation; empty when it holds no complete command.
std::string node_edit_d(std::string_view d);

// "d" text in the compact relative saving notation ("m10,10l10,0z"); empty when it holds no
// complete command. Every offset is taken from the point a reader of the result reaches, so the
// rounding of one record never accumulates along a subpath: each point reads back within half a
// unit of the fifth decimal.
std::string save_d(std::string_view d);

}  // namespace svgscene

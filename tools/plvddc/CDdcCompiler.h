#pragma once
// The device data compiler: the text source of a model's device data to its ".ddd" and ".cdd"
// files (the layout the renderer's reader reads, render/engine/devdata/XLDddFile.h).
//
// The source is lines of statements ('#' starts a comment; ';' also ends a statement; a block
// in braces may span lines). A TEXT is a quoted string (stored complemented; ASCII only) or
// "ref LIBRARY ID" (a reference to string ID of library LIBRARY, the LIBRARY-th name of fixed
// field 35). Numbers are decimal or 0x-hexadecimal, negative where a field is signed.
//
//   title "..."                    the 64-byte title of both files
//   version "V:1.02.0034"           the 24-byte version text
//   revision 0x500                  the format revision (node fields follow it)
//   model "..."                     the 64-byte model name
//   field N { ITEM... }             fixed field N (1 to 41; 0 is computed): numbers in the field's
//                                   record size, or TEXTs for the fields of sized records
//   range KEY [ddd|cdd] { A B C D } a range node: first pair A B, second pair C D
//   paper KEY [ddd|cdd] { name TEXT; class N; ranges K1 K2 K3 [K4]; attributes A1 A2 [A3];
//                         flag N }
//   value TYPE KEY [ddd|cdd] { name TEXT; range K; attribute N; first K...; second K...;
//                              flag N; second-name TEXT }          (TYPE 5 or 6)
//   font KEY [ddd|cdd] { name TEXT; second-name TEXT; first-names TEXT...; second-names TEXT...;
//                        skip N; record { ... }; attribute N; item KIND VALUE ... }
//     record: point N; resolution X Y; ascent N; leading INTERNAL EXTERNAL; italic N;
//             underline N; strikeout N; weight N; charset N; pitch N; average N; maximum N;
//             chars FIRST LAST DEFAULT BREAK; face "DISPLAY" "FAMILY"; metrics (26 numbers);
//             widths N...; kerning FIRST SECOND AMOUNT ...; id "HEX"
//     item kinds: flag N (kind 1), int N (kind 10), text TEXT (kind 6), bytes HEX (kind 2)
// Nodes lie in the ".cdd" unless "ddd" is given. Errors name the source line.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace plvddc {

struct CDeviceDataFiles
{
    std::vector<uint8_t> ddd;
    std::vector<uint8_t> cdd;
};

// Compiles `source` (named `name` in messages). Throws std::runtime_error "name:line: what".
CDeviceDataFiles CompileDeviceData(const std::string& source, const std::string& name);

} // namespace plvddc

#pragma once
// The message boxes of a run of the main job. Nobody can answer them: each box gets the
// answer the system gives when no user sees it (its default button), and the main job prints
// it on standard output, so the user of the command line reads what a user of the sheet
// would have seen:
//
//   Message box "<caption>":
//   <its text, line by line>
//   Answer: <the button>

#include <string>

struct PlvMessageBoxRecord;

namespace plvhost {

// Has every later box of the process printed (see above).
void PrintMessageBoxes();
// How many boxes were printed so far, and the last one as one line ('message box "<caption>":
// <its text>'), for a refusal to name its reason.
unsigned MessageBoxesShown();
const std::string& LastMessageBox();

// The name of a button as the box shows it ("OK", "Yes" ...); "none (the box failed)" for 0.
const char* ButtonName(int answer);
// The box's text in UTF-8 with the terminal's line ends (CR LF and a lone CR become LF), without
// the line ends at its end.
std::string MessageBoxText(const PlvMessageBoxRecord& box);

} // namespace plvhost

#pragma once
// The message boxes of a run of the main job. Nobody can answer them: each box gets the
// answer the system gives when no user sees it (its default button), and the main job prints
// it on standard output, so the user of the command line reads what a user of the sheet
// would have seen:
//
//   Message box "<caption>":
//   <its text, line by line>
//   Answer: <the button>

namespace plvhost {

// Has every later box of the process printed (see above).
void PrintMessageBoxes();

} // namespace plvhost

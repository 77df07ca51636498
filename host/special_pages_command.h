#pragma once
// The main job's special-pages commands: the covers, inserts and exceptions stored in the user's
// printing preferences ("SpecialPagesSummary"), as the special-pages tab lists them.
//
//   plvhost --special-pages                   lists them in print order, one row each:
//                                               Special pages of the printer "<printer>" (<count>):
//                                                 <row>  <pages> | <kind> | <paper>
//                                             (or "none"); stored data that do not hold together
//                                             list none, say so, and stay as they are
//   plvhost --special-page delete ROW         deletes row ROW (from 1, as listed)
//   plvhost --special-page delete-all         deletes every special page
//
// The deletions are the tab's own: the special-pages tab opens, the row is selected in its list
// view by the user stand-in (none for delete-all), its Delete (Delete All) button is pressed,
// its question is answered Yes, and the settings are kept as the printing preferences' OK keeps
// them; the listing follows. A ROW that the list does not have is refused and nothing is written.

#include <string>

namespace plvhost {

// 0 on success; 1 when the printer cannot be installed or opened.
int RunSpecialPagesCommand();
// `action` is delete (with `row`, the text of a number from 1) or delete-all (`row` empty). 0 on
// success; 1 when the row is not in the list, or the tab refuses or cannot be shown.
int RunSpecialPageCommand(const std::string& action, const std::string& row);

} // namespace plvhost

// Deleting files without waiting for it: a large file the page cache holds
// (a month's ledger of millions of players) takes the kernel a long while
// to free, which nobody should sit through. The deletion runs on a thread
// of its own that does nothing else and takes no signal, so the door goes
// on answering its caller meanwhile; a door that ends first ends once the
// deletion is done.
#pragma once

#include <string>
#include <vector>

namespace knbox {

// Deletes the files (DOS-style names, resolved now against the current
// directory) in the background; a missing one is passed over.
void DeleteInBackground(const std::vector<std::string>& names);

}  // namespace knbox

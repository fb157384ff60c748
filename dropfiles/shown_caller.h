// The caller record's texts as the door shows them. The record keeps the
// bytes the BBS wrote, for the write-back; this copy of the names, cleaned
// once (ShownText) when start-up has filled the record, is what every sink
// reads: the status rows and the console's --who line, the call log, the
// farewell, the log-off and the carrier-lost notice, the hall of fame's
// heading, the top-ten list and bulletins, and USER.DAT's name field. No
// sysop key or chat changes these fields, so the copy is never refilled.
#pragma once

#include "dropfiles/caller_record.h"
#include "services/shown_text.h"

namespace knbox {

struct ShownCaller {
  ShownText FullName;
  ShownText FirstName;
  ShownText BbsName;
};

ShownCaller ShownCallerOf(const CallerRecord& caller);

}  // namespace knbox

#pragma once

#include "host/log/status.h"

namespace Orlo {

class VCard {
public:
    // Writes the daemon's phonebook file with every card that has a name and a usable number. A
    // fault in the structure of the vCard file writes nothing.
    static ReturnT ConvertToPhonebook(CString const& vcardPath, CString const& phonebookPath);
};

} // namespace Orlo

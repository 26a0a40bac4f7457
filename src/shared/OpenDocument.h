#pragma once
// Hands a file or an address to the desktop (the shell's "Open").

#include <string>

namespace shared {

class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    // Returns false when the desktop refused to open it.
    virtual bool Open(const std::string& fileOrUrl) = 0;
};

// Opens through the opener that the program installed; does nothing and returns false
// when none is installed (an unattended run without a desktop).
bool OpenDocument(const std::string& fileOrUrl);

// Installs the opener used by OpenDocument; nullptr removes it. The caller keeps ownership.
void SetDocumentOpener(DocumentOpener* opener);

} // namespace shared

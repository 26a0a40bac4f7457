/*
 * Keeps the one installed opener in a function-local static, which SetDocumentOpener overwrites
 * and OpenDocument reads, returning false when none is set.
 */
#include "shared/OpenDocument.h"

namespace shared {

namespace {
DocumentOpener*& InstalledOpener()
{
    static DocumentOpener* opener = nullptr;
    return opener;
}
} // namespace

bool OpenDocument(const std::string& fileOrUrl)
{
    DocumentOpener* opener = InstalledOpener();
    return opener != nullptr && opener->Open(fileOrUrl);
}

void SetDocumentOpener(DocumentOpener* opener) { InstalledOpener() = opener; }

} // namespace shared

#pragma once
// The file dialogs, the input box and the colour chooser, behind an interface: a window asks
// through it, the main window's QtUserInterface answers with the real dialogs, and tests answer
// through its seam.

#include <QColor>

class QWidget;

#include <optional>
#include <string>
#include <vector>

namespace widgets {

struct FileRequest
{
    std::string Title;
    std::string Filter;        // a pattern such as "*.kvd"
    std::string InitialFolder; // "" = the dialog's own choice
    std::string FileName;      // the name proposed; "" or a pattern proposes none
    std::string DefaultSuffix; // added to a typed name without one, "" = none
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // The chosen file's full path, nullopt when cancelled.
    virtual std::optional<std::string> OpenFile(const FileRequest& request) = 0;
    virtual std::optional<std::string> SaveFile(const FileRequest& request) = 0;
    // The Open dialog with several files allowed: their full paths, empty when cancelled.
    virtual std::vector<std::string> OpenFiles(const FileRequest& request)
    {
        std::optional<std::string> one = OpenFile(request);
        return one ? std::vector<std::string>{*one} : std::vector<std::string>{};
    }
    // A folder: the chosen folder's path, nullopt when the chooser was closed without a choice.
    virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) = 0;
    // The typed text, nullopt when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& text) = 0;
    // The chosen colour, nullopt when cancelled.
    virtual std::optional<QColor> ChooseColour(const std::string& title, const QColor& initial) = 0;
    // The window that the dialogs and messages asked for stand over from now on, whichever window
    // the desktop calls active (nullptr: the active one); gives the one set before.
    virtual QWidget* SetDialogOwner(QWidget* owner)
    {
        (void)owner;
        return nullptr;
    }
};

} // namespace widgets

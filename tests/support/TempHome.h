#pragma once
// A fresh temporary program folder for one test: sets KORVALO_HOME and removes the folder after.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace testsupport {

class TempHome
{
public:
    TempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvalo-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path_ = made ? std::filesystem::path(made) : std::filesystem::path();
        const char* old = std::getenv("KORVALO_HOME");
        hadOld_ = old != nullptr;
        if (hadOld_)
            old_ = old;
        setenv("KORVALO_HOME", path_.c_str(), 1);
    }
    ~TempHome()
    {
        if (hadOld_)
            setenv("KORVALO_HOME", old_.c_str(), 1);
        else
            unsetenv("KORVALO_HOME");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file under the folder (binary, exactly the bytes given) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const
    {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path path_;
    std::string old_;
    bool hadOld_ = false;
};

inline std::string ReadFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport

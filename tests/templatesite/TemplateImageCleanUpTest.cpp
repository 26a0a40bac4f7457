#include "templatesite/TemplateExport.h"

#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace cleanupfs = std::filesystem;

// What a page links is known only when the pages, the images and every page can be read: when
// one of the two folders cannot be listed, no old graph image is deleted, whichever it is. The
// listing runs as nobody in a child, for whom a folder without read permission cannot be listed.
TEST(TemplateImageCleanUp, EveryImageIsKeptWhenEitherFolderCannotBeListed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    struct Case
    {
        const char* name;
        cleanupfs::perms pages;
        cleanupfs::perms images;
        int expected; // 0: every image kept; 1: the linked ones listed
    };
    constexpr auto listable =
        cleanupfs::perms::owner_all | cleanupfs::perms::others_read | cleanupfs::perms::others_exec;
    constexpr auto unlistable = cleanupfs::perms::owner_all | cleanupfs::perms::others_exec;
    const Case cases[] = {
        {"both listed", listable, listable, 1},
        {"pages not listed", unlistable, listable, 0},
        {"images not listed", listable, unlistable, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        testsupport::TempHome home;
        cleanupfs::permissions(home.path(), cleanupfs::perms::others_exec, cleanupfs::perm_options::add);
        home.Write("site/main.html", "<img src=\"images/GRAPH1M1.JPG\">");
        home.Write("site/images/GRAPH1M1.JPG", "linked");
        home.Write("site/images/GRAPH1M2.JPG", "of another site's page, which cannot be seen");
        const cleanupfs::path site = home.path() / "site";
        cleanupfs::permissions(site / "main.html", cleanupfs::perms::owner_read | cleanupfs::perms::others_read);
        cleanupfs::permissions(site, test.pages);
        cleanupfs::permissions(site / "images", test.images);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(10);
            testsupport::RecordingUserInterface ui;
            const auto linked = templatesite::ImagesLinkedByPages(site, ui);
            if (!linked)
                ::_exit(ui.statusTexts.empty() ? 11 : 0);
            ::_exit(*linked == std::set<std::string>{"GRAPH1M1.JPG"} ? 1 : 12);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // 10: could not become nobody; 11: kept without a word; 12: the wrong images linked.
        EXPECT_EQ(WEXITSTATUS(status), test.expected);
        cleanupfs::permissions(site, cleanupfs::perms::owner_all);
        cleanupfs::permissions(site / "images", cleanupfs::perms::owner_all);
    }
}

} // namespace

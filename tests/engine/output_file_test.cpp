// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/output_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/protected_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace kelmarin {
namespace {

namespace fs = std::filesystem;

// Every name in the directory, so that a temporary file left behind shows.
std::set<std::string> Names(const test_support::TempDir& dir) {
    std::set<std::string> names;
    // The iterator leaves out "." and "..", and the set makes comparisons independent of the order
    // in which the directory lists its entries.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(OutputFile, TakesItsNameOnlyWhenCommitted) {
    test_support::TempDir dir;
    dir.Write("table.csv", "old table");
    const std::string path = dir.str() + "/table.csv";
    OutputFile file("details table");
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write("new "));
    ASSERT_TRUE(file.Write("table"));
    // Until then the old file is whole and the new bytes wait beside it.
    EXPECT_EQ(dir.Read("table.csv"), "old table");
    // The old table and the temporary file; only their number is checked, so the temporary's name
    // stays free to change.
    EXPECT_EQ(Names(dir).size(), 2u);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(dir.Read("table.csv"), "new table");
    EXPECT_EQ(Names(dir), std::set<std::string>{"table.csv"});
    EXPECT_FALSE(file.Problem());
}

// Goes through the ways an opened file can end without a successful commit. In each the earlier
// picture must survive unchanged and no temporary may remain.
TEST(OutputFile, DroppedFileLeavesWhatStoodThere) {
    struct Case {
        std::string name;
        std::function<void(OutputFile&)> give_up;
    };
    const std::vector<Case> cases = {
        {"discarded", [](OutputFile& file) { file.Discard(); }},
        {"destroyed uncommitted", [](OutputFile&) {}},
        {"write failure",
         [](OutputFile& file) {
             // The limit lasts to the end of the lambda, so it covers the commit as well as the
             // write. The text has 20 bytes against a limit of 4. The commit after the failed
             // write must fail too, or a cut-off picture would replace the old one.
             const test_support::FileSizeLimit limit(4);
             EXPECT_FALSE(file.Write("more than four bytes"));
             EXPECT_FALSE(file.Commit());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        dir.Write("picture.png", "old picture");
        {
            // The inner scope destroys the file before the directory is examined. For "destroyed
            // uncommitted" the destructor is the only thing that can remove the temporary.
            OutputFile file("picture");
            ASSERT_TRUE(file.Open(dir.str() + "/picture.png"));
            c.give_up(file);
        }
        EXPECT_EQ(dir.Read("picture.png"), "old picture");
        EXPECT_EQ(Names(dir), std::set<std::string>{"picture.png"});
    }
}

TEST(OutputFile, WriteFailureIsNamed) {
    test_support::TempDir dir;
    const std::string path = dir.str() + "/t.csv";
    OutputFile file("details table");
    ASSERT_TRUE(file.Open(path));
    {
        const test_support::FileSizeLimit limit(4);
        EXPECT_FALSE(file.Write("more than four bytes"));
    }
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(file.Problem());
    // The message joins the label given to the constructor, the path as passed to Open and the
    // system's error text; Reason gives the last part alone.
    EXPECT_EQ(*file.Problem(), "Cannot write the details table '" + path + "': File too large");
    EXPECT_EQ(file.Reason(), "File too large");
    EXPECT_FALSE(fs::exists(path));
    // The file object is still alive here, so the failed write itself must have removed the
    // temporary, not the destructor.
    EXPECT_TRUE(Names(dir).empty());
}

// Open has to refuse each of these by itself, before anything is written, and must leave the
// directory as it found it.
TEST(OutputFile, RefusesWhatIsNotAPlainFile) {
    struct Case {
        std::string name;
        std::function<void(const std::string& path, const test_support::TempDir& dir)> make;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"link to a file",
         [](const std::string& path, const test_support::TempDir& dir) {
             // The target holds "kept", which is read back at the end of the loop to show that
             // nothing was written through the link.
             ASSERT_EQ(::symlink(dir.Write("target", "kept").c_str(), path.c_str()), 0);
         },
         "it is a symbolic link"},
        {"dangling link",
         [](const std::string& path, const test_support::TempDir& dir) {
             // Creating a file through this link would make "nowhere", which the comparison of
             // names before and after would reveal.
             ASSERT_EQ(::symlink((dir.str() + "/nowhere").c_str(), path.c_str()), 0);
         },
         "it is a symbolic link"},
        {"FIFO without a reader",
         [](const std::string& path, const test_support::TempDir&) {
             // Opening a FIFO for writing in blocking mode waits for a reader, and none ever comes
             // here, so a check made only after such an open would hang the test.
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         "it is a FIFO"},
        {"socket",
         [](const std::string& path, const test_support::TempDir&) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // Copying one byte less than the array holds keeps the final zero of the cleared
             // structure, so the path stays terminated.
             std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
             // Binding creates the socket's entry in the directory, and the entry stays after the
             // descriptor is closed.
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "it is a socket"},
        {"directory",
         [](const std::string& path, const test_support::TempDir&) { fs::create_directory(path); },
         "it is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        const std::string path = dir.str() + "/out";
        c.make(path, dir);
        // Taken after the obstacle is made, so the list includes it and any target it has.
        const auto before = Names(dir);
        OutputFile file("picture");
        EXPECT_FALSE(file.Open(path));
        ASSERT_TRUE(file.Problem());
        EXPECT_EQ(*file.Problem(), "Cannot create the picture '" + path + "': " + c.reason +
                                       "; an output is only written into a plain file");
        EXPECT_EQ(Names(dir), before);
        // Only the first case creates a target.
        if (fs::exists(dir.path() / "target")) {
            EXPECT_EQ(dir.Read("target"), "kept");
        }
    }
}

// A link put at the name while the file was written is not replaced either.
TEST(OutputFile, NameTakenBeforeCommitIsLeftAlone) {
    test_support::TempDir dir;
    const std::string path = dir.str() + "/out.png";
    OutputFile file("picture");
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write("png"));
    ASSERT_EQ(::symlink((dir.str() + "/elsewhere").c_str(), path.c_str()), 0);
    EXPECT_FALSE(file.Commit());
    // This looks at the link itself without following it, which matters because its target does
    // not exist.
    EXPECT_TRUE(fs::is_symlink(path));
    // One name proves two things: the temporary is gone, and the commit did not create "elsewhere"
    // through the link.
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.png"});
}

// The directory renamed while the file is written: the file keeps to it, so that a commit puts
// the output under its name there and a file given up leaves nothing behind, in either name.
TEST(OutputFile, DirectoryRenamedMeanwhileTakesTheOutputAlong) {
    struct Case {
        std::string name;
        // Returns whether the output should now stand under its name; the loop compares this with
        // the presence of out.csv in the expected names.
        std::function<bool(OutputFile&)> finish;
        // What the renamed directory holds afterwards.
        std::set<std::string> left;
    };
    const std::vector<Case> cases = {
        {"committed", [](OutputFile& file) { return file.Commit(); }, {"out.csv"}},
        {"discarded",
         [](OutputFile& file) {
             // Discard's outcome is not a success to report, so the case answers false itself.
             file.Discard();
             return false;
         },
         {}},
        {"write failure",
         [](OutputFile& file) {
             const test_support::FileSizeLimit limit(4);
             return file.Write("more than four bytes");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        fs::create_directory(dir.path() / "old");
        OutputFile file("details table");
        ASSERT_TRUE(file.Open(dir.str() + "/old/out.csv"));
        ASSERT_TRUE(file.Write("table"));
        // From here the path given to Open leads nowhere. A commit or clean-up that looked up that
        // path again would miss the temporary, which now lies under "new".
        fs::rename(dir.path() / "old", dir.path() / "new");

        EXPECT_EQ(c.finish(file), c.left.contains("out.csv"));

        // Names lists only the top of the temporary directory, so the renamed directory is listed
        // here separately.
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path() / "new"))
            left.insert(entry.path().filename().string());
        EXPECT_EQ(left, c.left);
        if (c.left.contains("out.csv")) {
            std::ifstream in(dir.path() / "new" / "out.csv");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "table");
        }
        // Also shows that "old" was not created again.
        EXPECT_EQ(Names(dir), std::set<std::string>{"new"});
    }
}

TEST(OutputFile, TemporaryFitsBesideTheLongestName) {
    test_support::TempDir dir;
    // 255 bytes is the usual limit for one file name on Linux, so a temporary named by adding to
    // the output's name would be too long to create.
    const std::string name(255, 'n');
    OutputFile file("picture");
    ASSERT_TRUE(file.Open(dir.str() + "/" + name));
    // Nothing was written, so this also shows that an empty output can be committed.
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Names(dir), std::set<std::string>{name});
}

TEST(ProtectedFiles, KnowsAFileByAnyOfItsNames) {
    test_support::TempDir dir;
    fs::create_directory(dir.path() / "d");
    dir.Write("d/scan.txt", "scan");
    // A hard link has a path of its own but shares the file's identity, so comparing paths alone
    // would not find it.
    ASSERT_EQ(::link((dir.str() + "/d/scan.txt").c_str(), (dir.str() + "/hard").c_str()), 0);
    // The relative target is resolved from the directory that holds the link, so it leads to
    // d/scan.txt.
    ASSERT_EQ(::symlink("d/scan.txt", (dir.str() + "/soft").c_str()), 0);
    ProtectedFiles files;
    files.Add(dir.str() + "/d/scan.txt", "the listed file 'scan.txt'");
    // This file is never created, so there is no file identity to compare; it can be recognised
    // only by its directory and name, however the path is spelled.
    files.Add(dir.str() + "/d/new.txt", "the listed file 'new.txt'");
    struct Case {
        std::string name;
        std::string path;
        // The description passed to Add for the matching file, or nullopt when the path leads to
        // none of them.
        std::optional<std::string> match;
    };
    const std::vector<Case> cases = {
        {"same name", dir.str() + "/d/scan.txt", "the listed file 'scan.txt'"},
        {"through ..", dir.str() + "/d/../d/scan.txt", "the listed file 'scan.txt'"},
        {"hard link", dir.str() + "/hard", "the listed file 'scan.txt'"},
        {"symbolic link", dir.str() + "/soft", "the listed file 'scan.txt'"},
        {"file not there yet, another spelling", dir.str() + "/d/./new.txt",
         "the listed file 'new.txt'"},
        {"another file", dir.str() + "/d/other.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.Match(c.path), c.match);
    }
}

}  // namespace
}  // namespace kelmarin

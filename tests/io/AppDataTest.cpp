/*
 * Tests the application-data streams against a fresh temporary folder: SetUp points AppDataFolder
 * at it, so each relative name resolves inside, and TearDown clears it again. Reads go through
 * AppDataInputStream, and writes go through AppDataOutputStream, which the tests expect to commit
 * whole or not at all. After a save, a failed write, a failed close or an exception, only the
 * target file may remain, which filesInFolder checks. FileSizeLimit provokes failing writes, and
 * finishedProcess supplies the id of an ended process to name stale temporaries that a save must
 * sweep.
 */
#include "support/TempDir.h"

#include "io/AppDataFolder.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using io::AppDataFolder;
using io::AppDataInputStream;
using io::AppDataOutputStream;

namespace {

class AppDataTest : public ::testing::Test {
protected:
    // Every test starts with the folder set to its own TempDir, so a test that calls
    // AppDataFolder::set itself overrides this for its own body only.
    void SetUp() override { AppDataFolder::set(dir.path().c_str()); }
    void TearDown() override { AppDataFolder::set(""); }

    // Sizes the buffer from available() and expects one read to return every byte, so a stream
    // that delivered a file in pieces would fail here even with correct content.
    std::string load(const char* name) {
        AppDataInputStream in(name);
        std::string bytes(static_cast<size_t>(in.available()), '\0');
        EXPECT_EQ(static_cast<int>(bytes.size()), in.read(bytes.data(), static_cast<int>(bytes.size())));
        return bytes;
    }
    // Only the target file may remain: no temporary file left behind.
    int filesInFolder() const {
        int n = 0;
        // directory_iterator does not descend and counts folders too, so in
        // FoldersAreRefusedForReadingAndWriting the folder "sub" is the one entry.
        for (auto& e : std::filesystem::directory_iterator(dir.path())) {
            (void)e;
            ++n;
        }
        return n;
    }

    // A new TempDir per test, so files left by one test never reach another.
    tvhtest::TempDir dir;
};

// Limits the size of files this process writes, so a write fails with EFBIG
// like it would on a full disk (this works for root too, unlike permissions).
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is lowered, so a write past the limit fails with EFBIG
    // instead of ending the test process; only the soft limit changes, and the hard one is kept.
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the old limit before the old handler, the reverse of the constructor's order.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old;
    void (*m_oldHandler)(int);
};

} // namespace

TEST_F(AppDataTest, RoundTripAndTruncation) {
    std::string big(70000, 'b');
    {
        AppDataOutputStream out("settings.lua");
        // 70000 bytes, more than 65536, are accepted in one call and reported as 70000.
        EXPECT_EQ(70000, out.write(big.data(), 70000));
        EXPECT_EQ(lang::String(dir.file("settings.lua").c_str()), out.toString());
    }
    EXPECT_EQ(big, load("settings.lua"));
    {
        AppDataOutputStream out("settings.lua");
        // The second, shorter save must replace the file: had it overwritten in place, "short"
        // would be followed by the rest of the 70000 'b' bytes.
        out.write("short", 5);
    }
    EXPECT_EQ("short", load("settings.lua"));
    EXPECT_EQ(1, filesInFolder());
}

TEST_F(AppDataTest, InputStreamSeeks) {
    dir.write("h.lua", "0123456789");
    AppDataInputStream in("h.lua");
    char c;
    // Origin 2 is the end: -2 leaves 2 bytes. Origin 0 is the start and 1 the current position, so
    // 3 then +1 reaches index 4 and reads '4'. Skipping 3 moves from 5 to 8, leaving 2.
    ASSERT_TRUE(in.seek(-2, 2));
    EXPECT_EQ(2, in.available());
    ASSERT_TRUE(in.seek(3, 0));
    ASSERT_TRUE(in.seek(1, 1));
    in.read(&c, 1);
    EXPECT_EQ('4', c);
    EXPECT_EQ(3, in.skip(3));
    EXPECT_EQ(2, in.available());
    EXPECT_FALSE(in.seek(0, 5));
}

TEST_F(AppDataTest, MissingFileReportsTheFullPath) {
    try {
        AppDataInputStream in("highscores.lua");
        FAIL();
    } catch (const io::IOException& e) {
        // The message carries the folder joined with the name, not just the name given.
        EXPECT_EQ("Failed to open " + dir.file("highscores.lua"), e.getMessage().c_str());
    }
}

// A folder used to open for reading: available() then answered 2 GB and the
// settings loader reserved that much before the read failed.
TEST_F(AppDataTest, FoldersAreRefusedForReadingAndWriting) {
    std::filesystem::create_directory(dir.file("sub"));
    const struct {
        const char* name;
        std::string path;
    } cases[] = {{"", dir.path() + "/"}, {"sub", dir.file("sub")}, {"sub/", dir.file("sub/")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            AppDataInputStream in(c.name);
            ADD_FAILURE() << "opened a folder for reading";
        } catch (const io::IOException& e) {
            EXPECT_EQ("Failed to open " + c.path, e.getMessage().c_str());
        }
        try {
            AppDataOutputStream out(c.name);
            ADD_FAILURE() << "opened a folder for writing";
        } catch (const io::IOException& e) {
            EXPECT_EQ("Failed to open " + c.path + " for writing", e.getMessage().c_str());
        }
    }
    // No temporary file was left inside or beside the folders.
    EXPECT_EQ(1, filesInFolder());
    // A refused write must not leave a temporary inside the folder named as the target either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("sub")));
}

TEST_F(AppDataTest, UnsetFolderResolvesAgainstTheWorkingDirectory) {
    // With the folder unset, the message shows the bare name with no folder prefix.
    AppDataFolder::set("");
    try {
        AppDataInputStream in("no-such-save.lua");
        FAIL();
    } catch (const io::IOException& e) {
        EXPECT_STREQ("Failed to open no-such-save.lua", e.getMessage().c_str());
    }
}

TEST_F(AppDataTest, OpenFailureForWriting) {
    // The folder does not exist, so the open for writing fails, and the message names the target
    // path, not any temporary name.
    AppDataFolder::set((dir.path() + "/missing-folder").c_str());
    try {
        AppDataOutputStream out("settings.lua");
        FAIL();
    } catch (const io::IOException& e) {
        EXPECT_EQ("Failed to open " + dir.path() + "/missing-folder/settings.lua for writing", e.getMessage().c_str());
    }
}

TEST_F(AppDataTest, FailedWriteKeepsTheOldFile) {
    dir.write("settings.lua", "previous save");
    std::string content(64 * 1024, 's');
    {
        // 4096 bytes is below the 65536 to be written, so the write fails; the limit is lifted at
        // the end of this block, before the file is read back.
        FileSizeLimit limit(4096);
        AppDataOutputStream out("settings.lua");
        try {
            out.write(content.data(), static_cast<int>(content.size()));
            FAIL() << "a write beyond the file size limit succeeded";
        } catch (const io::IOException& e) {
            // The message gives the full requested count, 65536, even though up to 4096 bytes may
            // have reached the disk.
            EXPECT_EQ("Failed to write 65536 bytes to " + dir.file("settings.lua"), e.getMessage().c_str());
        }
        // Closing a failed stream must not commit the partial file.
        EXPECT_THROW(out.close(), io::IOException);
    }
    EXPECT_EQ("previous save", dir.read("settings.lua"));
    EXPECT_EQ(1, filesInFolder());
}

TEST_F(AppDataTest, FailedWriteThenDestructionKeepsTheOldFile) {
    dir.write("highscores.lua", "old scores");
    std::string content(64 * 1024, 'h');
    {
        FileSizeLimit limit(4096);
        AppDataOutputStream out("highscores.lua");
        // The stream is destroyed after the failed write without close(), and the old file must
        // still be intact.
        EXPECT_THROW(out.write(content.data(), static_cast<int>(content.size())), io::IOException);
    }
    EXPECT_EQ("old scores", dir.read("highscores.lua"));
    EXPECT_EQ(1, filesInFolder());
}

TEST_F(AppDataTest, ExceptionDuringSaveKeepsTheOldFile) {
    dir.write("settings.lua", "complete old save");
    try {
        AppDataOutputStream out("settings.lua");
        out.write("half", 4);
        // Unwinding runs the stream's destructor with "half" written and never closed, which must
        // discard the temporary.
        throw std::runtime_error("serialiser failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ("complete old save", dir.read("settings.lua"));
    EXPECT_EQ(1, filesInFolder());
}

namespace {

// The id of a process that has ended (and been reaped).
pid_t finishedProcess() {
    // The child exits at once, and waitpid reaps it, so the returned id belongs to a process that
    // has already ended.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// Every save cut short by a kill left its temporary file for good.
TEST_F(AppDataTest, SaveRemovesTemporariesOfEndedWriters) {
    // gone is an ended process, alive is the parent of the test process and self is the test
    // process.
    const std::string gone = std::to_string(finishedProcess());
    const std::string alive = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    const struct {
        std::string name;
        bool kept;
    } files[] = {
        {"highscores.lua." + gone + "-0.tmp", false},    {"highscores.lua." + gone + "-17.tmp", false},
        {"highscores.lua." + alive + "-3.tmp", true},  // its writer may be saving now
        {"highscores.lua." + self + "-999.tmp", true}, // another stream of ours
        {"settings.lua." + gone + "-0.tmp", true},     // another file's business
        {"highscores.lua." + gone + "-0.tmp.bak", true}, {"highscores.lua.x" + gone + "-0.tmp", true},
        {"highscores.lua." + gone + ".tmp", true},
    };
    for (const auto& f : files)
        dir.write(f.name, "left over");
    {
        // Saving highscores.lua is what triggers the sweep, and settings.lua temporaries are left
        // whatever their writer.
        AppDataOutputStream out("highscores.lua");
        out.write("new", 3);
    }
    EXPECT_EQ("new", dir.read("highscores.lua"));
    for (const auto& f : files)
        EXPECT_EQ(f.kept, std::filesystem::exists(dir.file(f.name))) << f.name;
}

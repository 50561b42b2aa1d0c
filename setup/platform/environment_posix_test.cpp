// The system's environment on POSIX: what each call promises, on real files and processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "setup/platform/environment.h"
#include "setup/testing/file_helpers.h"
#include "setup/testing/temp_folder.h"

namespace setup {
namespace {

using testing::FileExists;
using testing::FolderNames;
using testing::ReadBytes;
using testing::WriteBytes;

// Each test gets a fresh temporary folder and the real system environment. Paths are joined by
// plain concatenation, so Path("a/b") lands inside the folder only because the folder's path ends
// in a separator.
class PosixEnvironmentTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return FTemp.Path() + name; }
  // lstat reports a link's own mode rather than its target's. The 07777 mask drops the file-type
  // bits, so tests compare permission bits alone. A missing name reads as 0.
  std::uint32_t Mode(const std::string& name) const {
    struct stat info {};
    return ::lstat(Path(name).c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
  }

  // Declared before FEnvironment, so the folder is made first and destroyed last, after the
  // environment.
  testing::TTempFolder FTemp;
  std::unique_ptr<IEnvironment> FEnvironment = CreateSystemEnvironment();
  IEnvironment& Env() { return *FEnvironment; }
};

TEST_F(PosixEnvironmentTest, FilesAreReadWrittenAndAppendedByteForByte) {
  // The length must be given, or the literal would stop at the NUL. The NUL and the CR LF check
  // that nothing is cut off or translated.
  const std::string bytes("a\0b\r\nc", 6);
  ASSERT_TRUE(Env().WriteFile(Path("f"), bytes, 0640).Ok());
  EXPECT_EQ(ReadBytes(Path("f")), bytes);
  // The expected mode assumes a umask of 022: 0640 & ~0022 is still 0640, so the requested mode
  // must survive unchanged.
  EXPECT_EQ(Mode("f"), 0640u & ~0022u);
  ASSERT_TRUE(Env().AppendFile(Path("f"), "tail").Ok());
  std::string read;
  ASSERT_TRUE(Env().ReadFile(Path("f"), read).Ok());
  EXPECT_EQ(read, bytes + "tail");
  // The file now holds "a\0b\r\nctail"; offset 4 is the newline, so three bytes give "\nct".
  ASSERT_TRUE(Env().ReadFileRange(Path("f"), 4, 3, read).Ok());
  EXPECT_EQ(read, "\nct");
  // A range running past the end is cut short rather than failing: the file has ten bytes, so
  // offset 8 gives only "il".
  ASSERT_TRUE(Env().ReadFileRange(Path("f"), 8, 100, read).Ok());
  EXPECT_EQ(read, "il");
  // A start beyond the end yields no bytes and still succeeds.
  ASSERT_TRUE(Env().ReadFileRange(Path("f"), 100, 1, read).Ok());
  EXPECT_EQ(read, "");
  // Appending to a missing file creates it.
  ASSERT_TRUE(Env().AppendFile(Path("new"), "x").Ok());
  EXPECT_EQ(ReadBytes(Path("new")), "x");
}

TEST_F(PosixEnvironmentTest, FailuresCarryTheirKindAndNameThePath) {
  std::string read;
  TStatus status = Env().ReadFile(Path("missing"), read);
  EXPECT_EQ(status.Code(), TStatusCode::NotFound);
  // Messages take the form "Cannot <verb> <path>: <system error text>".
  EXPECT_EQ(status.Message(), "Cannot read " + Path("missing") + ": No such file or directory");
  // Writing into a missing folder fails as NotFound, and no folders are made on the way.
  status = Env().WriteFile(Path("no/such/folder/f"), "x");
  EXPECT_EQ(status.Code(), TStatusCode::NotFound);
  EXPECT_EQ(status.Message(), "Cannot write " + Path("no/such/folder/f") + ": No such file or directory");
  // A full disk, as the kernel's always-full device reports it. Appending never deletes anything.
  status = Env().AppendFile("/dev/full", "x");
  EXPECT_EQ(status.Code(), TStatusCode::NoSpace);
  EXPECT_EQ(status.Message(), "Cannot write /dev/full: No space left on device");
  EXPECT_TRUE(FileExists("/dev/full"));
}

TEST_F(PosixEnvironmentTest, ExclusiveCreationNeverTakesAnExistingNameOrFollowsALink) {
  ASSERT_TRUE(Env().CreateExclusiveFile(Path("wdm.tmp")).Ok());
  // New exclusive files are readable and writable by the owner alone.
  EXPECT_EQ(Mode("wdm.tmp"), 0600u);
  EXPECT_EQ(Env().CreateExclusiveFile(Path("wdm.tmp")).Code(), TStatusCode::AlreadyExists);
  ASSERT_EQ(::symlink(Path("target").c_str(), Path("link").c_str()), 0);
  // A link that already holds the name counts as taken, even though its target does not exist, and
  // the target is not created through it.
  EXPECT_EQ(Env().CreateExclusiveFile(Path("link")).Code(), TStatusCode::AlreadyExists);
  EXPECT_FALSE(FileExists(Path("target")));

  // Unique names: the plain name, then numbered ones; a dangling link still takes its name.
  std::string made;
  // wdm.tmp was made at the start of this test, so the first free name is wdm1.tmp.
  ASSERT_TRUE(CreateUniqueFile(Env(), FTemp.Path(), "wdm", ".tmp", made).Ok());
  EXPECT_EQ(made, Path("wdm1.tmp"));
  // wdm1.tmp is taken by the call above and wdm2.tmp by this link, so the next call must skip both
  // and make wdm3.tmp.
  ASSERT_EQ(::symlink("/etc/passwd", Path("wdm2.tmp").c_str()), 0);
  ASSERT_TRUE(CreateUniqueFile(Env(), FTemp.Path(), "wdm", ".tmp", made).Ok());
  EXPECT_EQ(made, Path("wdm3.tmp"));
  // A missing folder stops the search with NotFound instead of trying further numbers.
  EXPECT_EQ(CreateUniqueFile(Env(), Path("missing/"), "wdm", ".tmp", made).Code(), TStatusCode::NotFound);
}

TEST_F(PosixEnvironmentTest, ReplaceFileIsAllOrNothing) {
  WriteBytes(Path("state.dat"), "old");
  // The third argument names the temporary file that receives the bytes before it is renamed over
  // the target. A success leaves no temporary file behind.
  ASSERT_TRUE(Env().ReplaceFile(Path("state.dat"), "new", Path("state.dat.dat")).Ok());
  EXPECT_EQ(ReadBytes(Path("state.dat")), "new");
  EXPECT_FALSE(FileExists(Path("state.dat.dat")));
  // The temporary file cannot be made: the old file stays as it was.
  TStatus status = Env().ReplaceFile(Path("state.dat"), "newer", Path("gone/state.dat.dat"));
  EXPECT_FALSE(status.Ok());
  EXPECT_EQ(ReadBytes(Path("state.dat")), "new");
  // The rename fails (a folder has the name): the temporary file is removed.
  Env().CreateFolder(Path("taken"));
  WriteBytes(Path("taken/x"), "x");
  EXPECT_FALSE(Env().ReplaceFile(Path("taken"), "bytes", Path("taken.tmp")).Ok());
  EXPECT_FALSE(FileExists(Path("taken.tmp")));
}

TEST_F(PosixEnvironmentTest, CopyKeepsTheBytesAndNeverLeavesAPartialCopy) {
  WriteBytes(Path("source"), std::string(200000, 'z'));
  ::chmod(Path("source").c_str(), 0754);
  ASSERT_TRUE(Env().CopyFile(Path("source"), Path("copy")).Ok());
  EXPECT_EQ(ReadBytes(Path("copy")), std::string(200000, 'z'));
  // The copy gets the source's permissions less the umask: 0754 & ~0022 is 0754.
  EXPECT_EQ(Mode("copy"), 0754u & ~0022u);
  EXPECT_EQ(Env().CopyFile(Path("missing"), Path("copy2")).Code(), TStatusCode::NotFound);
  // A failed copy leaves no destination file behind.
  EXPECT_FALSE(FileExists(Path("copy2")));
}

TEST_F(PosixEnvironmentTest, FoldersListsAndInfo) {
  ASSERT_TRUE(Env().CreateFolder(Path("wdm1"), 0700).Ok());
  EXPECT_EQ(Mode("wdm1"), 0700u);
  // CreateFolder refuses an existing folder, while CreateFolders below accepts one, with or
  // without a trailing separator.
  EXPECT_EQ(Env().CreateFolder(Path("wdm1")).Code(), TStatusCode::AlreadyExists);
  ASSERT_TRUE(Env().CreateFolders(Path("a/b/c/")).Ok());
  ASSERT_TRUE(Env().CreateFolders(Path("a/b/c")).Ok());
  WriteBytes(Path("a/file"), "12345");
  ASSERT_EQ(::symlink(Path("a/b").c_str(), Path("a/link").c_str()), 0);
  // A path that runs through a regular file is reported as NotFound.
  EXPECT_EQ(Env().CreateFolders(Path("a/file/sub")).Code(), TStatusCode::NotFound);

  std::vector<TFolderEntry> entries;
  ASSERT_TRUE(Env().ListFolder(Path("a"), entries).Ok());
  // Three entries, with no "." or "..", in name order. The listing has to sort them, because
  // directory reads come in no set order. The link is reported as a link, not as its target.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "b");
  EXPECT_EQ(entries[0].Kind, TFileKind::Folder);
  EXPECT_EQ(entries[1].Name, "file");
  EXPECT_EQ(entries[1].Kind, TFileKind::File);
  EXPECT_EQ(entries[2].Name, "link");
  EXPECT_EQ(entries[2].Kind, TFileKind::Link);

  EXPECT_EQ(Env().FileInfo(Path("a/file")).Size, 5u);
  // FileInfo follows links unless its second argument is false.
  EXPECT_EQ(Env().FileInfo(Path("a/link")).Kind, TFileKind::Folder);
  EXPECT_EQ(Env().FileInfo(Path("a/link"), false).Kind, TFileKind::Link);
  EXPECT_FALSE(Env().FileInfo(Path("nothing")).Exists());
  std::string resolved;
  std::string direct;
  ASSERT_TRUE(Env().ResolvePath(Path("a/link/../file"), resolved).Ok());  // ".." after the link's target
  ASSERT_TRUE(Env().ResolvePath(Path("a/file"), direct).Ok());
  EXPECT_EQ(resolved, direct);
  // The resolved path is absolute.
  EXPECT_EQ(direct.front(), '/');
  EXPECT_EQ(Env().ResolvePath(Path("nothing"), resolved).Code(), TStatusCode::NotFound);
  // A folder that still holds entries is not removed.
  EXPECT_EQ(Env().RemoveFolder(Path("a")).Code(), TStatusCode::Failed);  // not empty
  const TFileInfo before = Env().FileInfo(Path("a/file"));
  ASSERT_TRUE(Env().Rename(Path("a/file"), Path("moved")).Ok());
  EXPECT_EQ(ReadBytes(Path("moved")), "12345");
  // A rename keeps the file's identity and times; another file has another identity.
  const TFileInfo after = Env().FileInfo(Path("moved"));
  EXPECT_EQ(after.Node, before.Node);
  EXPECT_EQ(after.Device, before.Device);
  EXPECT_EQ(after.ModifiedNanoseconds, before.ModifiedNanoseconds);
  EXPECT_NE(Env().FileInfo(Path("wdm1")).Node, after.Node);
  ASSERT_TRUE(Env().RemoveFile(Path("moved")).Ok());
  // Removing a file that is already gone reports NotFound, unlike RemoveTree, which accepts a
  // missing tree.
  EXPECT_EQ(Env().RemoveFile(Path("moved")).Code(), TStatusCode::NotFound);

  std::string folder;
  ASSERT_TRUE(CreateUniqueFolder(Env(), FTemp.Path(), "wdm", folder).Ok());
  // wdm1 exists from the start of this test and the plain name wdm is free, yet the expected name
  // is wdm2/. Folder names are therefore numbered from 1, and the result ends in a separator.
  EXPECT_EQ(folder, Path("wdm2/"));
  EXPECT_TRUE(Env().FreeSpace(FTemp.Path()).has_value());
}

TEST_F(PosixEnvironmentTest, RemoveTreeOpensUpReadOnlyFoldersButNeverFollowsLinks) {
  Env().CreateFolders(Path("wdm1/sub/deep"));
  Env().CreateFolders(Path("outside"));
  WriteBytes(Path("wdm1/sub/deep/file"), "x");
  WriteBytes(Path("outside/precious"), "keep");
  WriteBytes(Path("outside/read-only"), "keep");
  ::chmod(Path("outside/read-only").c_str(), 0400);
  ::symlink(Path("outside").c_str(), Path("wdm1/link").c_str());
  ::symlink(Path("outside/read-only").c_str(), Path("wdm1/file-link").c_str());
  ::chmod(Path("wdm1/sub/deep/file").c_str(), 0400);
  ::chmod(Path("wdm1/sub/deep").c_str(), 0500);
  ::chmod(Path("wdm1/sub").c_str(), 0);
  // sub has mode 0 and deep has 0500, so the tree can be emptied only if removal grants itself
  // access on the way down. The two links inside must go as links.
  EXPECT_TRUE(Env().RemoveTree(Path("wdm1/")).Ok());
  EXPECT_FALSE(FileExists(Path("wdm1")));
  // Nothing behind the links is touched: both files remain, and read-only keeps its 0400 mode, so
  // no chmod went through file-link.
  EXPECT_EQ(FolderNames(Path("outside")), (std::vector<std::string>{"precious", "read-only"}));
  EXPECT_EQ(Mode("outside/read-only"), 0400u);
  // A tree that is already gone counts as removed.
  EXPECT_TRUE(Env().RemoveTree(Path("wdm1")).Ok());  // already gone
  // A link given as the tree is removed itself.
  ::symlink(Path("outside").c_str(), Path("tree-link").c_str());
  EXPECT_TRUE(Env().RemoveTree(Path("tree-link")).Ok());
  EXPECT_TRUE(FileExists(Path("outside/precious")));
}

TEST_F(PosixEnvironmentTest, ProgramsRunWithoutAShell) {
  int code = -1;
  // The first part is the argument list, program first; the second is the folder to run in. The
  // exit status comes back through code, while the returned status only says whether the program
  // could be run.
  ASSERT_TRUE(Env().RunProgram({{"sh", "-c", "exit 3"}, {}}, code).Ok());
  EXPECT_EQ(code, 3);
  // Arguments reach the program as they are: no shell sees "$HOME" or ">".
  ASSERT_TRUE(
      Env().RunProgram({{"sh", "-c", "printf %s \"$0\" > out", "$HOME >x"}, FTemp.Path()}, code).Ok());
  EXPECT_EQ(code, 0);
  // "$0" is the first argument after the script, so printf writes the fourth argument exactly. The
  // program runs in the temporary folder, where "out" is read back.
  EXPECT_EQ(ReadBytes(Path("out")), "$HOME >x");
  ASSERT_TRUE(Env().RunProgram({{"sh", "-c", "kill -TERM $$"}, {}}, code).Ok());
  // A death by signal is reported as 128 plus the signal number, as shells report it.
  EXPECT_EQ(code, 128 + SIGTERM);
  TStatus status = Env().RunProgram({{"/nonexistent/tool"}, {}}, code);
  EXPECT_EQ(status.Code(), TStatusCode::NotFound);
  EXPECT_EQ(status.Message(), "Cannot run /nonexistent/tool: No such file or directory");
  // An empty argument list names no program to run.
  EXPECT_EQ(Env().RunProgram({{}, {}}, code).Code(), TStatusCode::InvalidArgument);
}

TEST_F(PosixEnvironmentTest, LibrariesAndVariables) {
  std::unique_ptr<ILibrary> library;
  TStatus status = Env().LoadLibrary(Path("missing.lib"), library);
  EXPECT_EQ(status.Code(), TStatusCode::NotFound);
  // The message must name the library; the rest of its wording is not fixed here.
  EXPECT_NE(status.Message().find("missing.lib"), std::string::npos) << status.Message();
  // SCRIVET_BIN_DIR is a string macro joined to the file name at compile time.
  ASSERT_TRUE(Env().LoadLibrary(SCRIVET_BIN_DIR "/wdm.lib", library).Ok());
  // Symbol gives a non-null address for an exported name and null for an unknown one.
  EXPECT_NE(library->Symbol("ExtractArchive"), nullptr);
  EXPECT_EQ(library->Symbol("NoSuchFunction"), nullptr);

  ASSERT_TRUE(Env().SetVariable("SCRIVET_ENV_TEST", "a=b").Ok());
  // Only the first '=' separates the name from the value, so "a=b" comes back whole.
  EXPECT_EQ(Env().Variable("SCRIVET_ENV_TEST"), std::optional<std::string>("a=b"));
  const std::vector<std::string> all = Env().Variables();
  // Variables lists each entry as "NAME=value", so the value's own '=' comes after the separating
  // one.
  EXPECT_NE(std::find(all.begin(), all.end(), "SCRIVET_ENV_TEST=a=b"), all.end());
  ::unsetenv("SCRIVET_ENV_TEST");
  EXPECT_EQ(Env().Variable("SCRIVET_ENV_TEST"), std::nullopt);

  // The running program's own path names a regular file.
  EXPECT_EQ(Env().FileInfo(Env().ExecutablePath()).Kind, TFileKind::File);
  const std::uint64_t first = Env().TickCount();
  // Two readings in a row never go backwards.
  EXPECT_GE(Env().TickCount(), first);
  EXPECT_GT(Env().CurrentTime(), 1700000000);
}

// Interruptions end the process by their signal after removing what the run registered; the
// process is a forked child, which the test watches from outside.
TEST_F(PosixEnvironmentTest, InterruptRemovesTheRegisteredPathsAndEndsBySignal) {
  const std::string folder = Path("wdm1/");
  const std::string payload = Path("wdm.tmp");
  const std::string kept = Path("wdm2/");
  // Each deadly signal removes the tree, so make restores it before the next round.
  auto make = [&] {
    Env().CreateFolders(folder + "sub");
    WriteBytes(folder + "sub/file", "x");
    WriteBytes(payload, "payload");
    Env().CreateFolders(kept);
  };
  make();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // EXPECT_EXIT runs the block in a forked child. pause keeps the block from ever returning, so
    // the child can end only by the signal. KeepOnInterrupt, called after RemoveOnInterrupt,
    // exempts kept from removal.
    EXPECT_EXIT(
        {
          Env().CatchInterrupts();
          Env().RemoveOnInterrupt(folder);
          Env().RemoveOnInterrupt(payload);
          Env().RemoveOnInterrupt(kept);
          Env().KeepOnInterrupt(kept);
          ::kill(::getpid(), signal);
          for (;;) ::pause();
        },
        ::testing::KilledBySignal(signal), "");
    // These are checked from the parent after the child has died, so only the child's handler
    // could have removed them.
    EXPECT_FALSE(FileExists(folder)) << signal;
    EXPECT_FALSE(FileExists(payload)) << signal;
    EXPECT_TRUE(FileExists(kept)) << signal;
    make();
  }

  // Once released the signal ends the process as before, and an ignored signal stays ignored.
  EXPECT_EXIT(
      {
        Env().CatchInterrupts();
        Env().ReleaseInterrupts();
        Env().RemoveOnInterrupt(folder);
        ::kill(::getpid(), SIGTERM);
        for (;;) ::pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // The interrupts were released before the signal, so the registered folder stays.
  EXPECT_TRUE(FileExists(folder));
  // SIGHUP is ignored before catching begins, and CatchInterrupts must leave it ignored. raise
  // then returns, and exit code 7 reports that the folder survived.
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        Env().CatchInterrupts();
        Env().RemoveOnInterrupt(folder);
        ::raise(SIGHUP);
        std::exit(FileExists(folder) ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace setup

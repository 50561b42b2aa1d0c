// The installer service against the standard tools, on a product this program generates.
//
//   installer_bench [--dir FOLDER] [--files N] [--size-mb N] [--repeat N] [--keep]
//   installer_bench --dir FOLDER --install | --remove     (one run on the data of an earlier --keep)
//
// Generates N files (default 1,000) of M megabytes in all (default 100) in 25 folders, and a
// package that installs them; then times, on the same data and in this one run:
//   a silent installation  against  cp -r of the same files
//   its removal            against  rm -rf of the copy
// Each side runs in a program of its own (the service in this program started again with
// --install or --remove), so wall and processor times are measured alike (wait4). --repeat
// (default 3) rounds; the best time of each side counts. Exits with 1 when the installation takes
// more than 1.5 times the copy, or the removal more than 2 times rm -rf.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "setup/installer/file_hash.h"
#include "setup/installer/local_installer_service.h"
#include "setup/installer/package_schema.h"
#include "setup/installer/result_codes.h"

namespace fs = std::filesystem;
using namespace setup::installer;

namespace {

const char* const ProductCode = "{B3E1A7C2-0D4F-4E6A-9B58-7C1D2E3F4A5B}";

struct TTimes {
  double Wall = 0;
  double Processor = 0;
};

// Runs `work` in a child process; its exit code must be 0.
TTimes Timed(const std::function<int()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "A measured run failed (status " << status << ")\n";
    std::exit(2);
  }
  const double processor = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return {wall, processor};
}

int RunTool(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  return 127;
}

void WriteData(const std::string& data, const std::string& package, int files, std::uint64_t totalBytes) {
  std::mt19937_64 random(20261213);
  std::unique_ptr<TPackageWriter> writer;
  if (!TPackageWriter::Create(*setup::CreateSystemEnvironment(), package, writer).Ok())
    throw std::runtime_error("cannot write " + package);
  writer->SetProperty("ProductCode", ProductCode);
  writer->SetProperty("ProductName", "Benchmark Product");
  writer->SetProperty("ProductVersion", "1.0.0");
  writer->SetProperty("A1000001", "TRUE");
  writer->SetSummary(kSummaryPackageCode, "{C4F2B8D3-1E5A-4F7B-8C69-8D2E3F4A5B6C}");
  writer->AddAction(TActionRow{"1000001", 1, "Install Files", "MAIN", "", {"*.*", "MAIN", "$TARGETDIR$"}});
  std::uint64_t written = 0;
  for (int i = 0; i < files; ++i) {
    const std::uint64_t left = totalBytes - written;
    const std::uint64_t size = i + 1 == files
                                   ? left
                                   : totalBytes / static_cast<std::uint64_t>(files) / 2 +
                                         random() % (totalBytes / static_cast<std::uint64_t>(files));
    std::string bytes(std::min(size, left), '\0');
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      const std::uint64_t value = random();
      std::memcpy(bytes.data() + at, &value, 8);
    }
    written += bytes.size();
    const std::string relative = "folder" + std::to_string(i % 25) + "/file" + std::to_string(i) + ".bin";
    fs::create_directories(fs::path(data + "/" + relative).parent_path());
    std::ofstream(data + "/" + relative, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    writer->AddFile(TFileRow{"F" + std::to_string(i), "1000001", "MAIN", relative, relative, bytes.size(),
                             Sha256Hex(bytes), ""});
  }
  writer->Commit();
}

int Install(const std::string& package, const std::string& line) {
  auto environment = setup::CreateSystemEnvironment();
  TLocalInstallerService service(*environment);
  if (std::getenv("BENCH_LOG")) {
    const auto start = std::chrono::steady_clock::now();
    service.SetLogSink([start](const std::string& line) {
      if (line.rfind("Property", 0) == 0) return;
      std::fprintf(stderr, "%8.3f %s\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                   line.c_str());
    });
  }
  const unsigned result = service.InstallProduct(package, line);
  if (result != kResultSuccess)
    std::cerr << "Installer result " << result << ": " << ResultText(result) << "\n";
  return result == kResultSuccess ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  int files = 1000, sizeMb = 100, repeat = 3;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (argument == "--dir")
      folder = next();
    else if (argument == "--files")
      files = std::atoi(next().c_str());
    else if (argument == "--size-mb")
      sizeMb = std::atoi(next().c_str());
    else if (argument == "--repeat")
      repeat = std::atoi(next().c_str());
    else if (argument == "--keep")
      keep = true;
    else if (argument == "--install" || argument == "--remove") {
      // One installation or removal of the data in an existing --dir, for profiling by hand.
      ::setenv("SCRIVET_INSTALLER_DIR", (folder + "/installer").c_str(), 1);
      ::setenv("SCRIVET_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
      return Install(folder + "/bench.msi",
                     argument == "--remove"
                         ? "REMOVE=ALL"
                         : "TARGETDIR=\"" + folder + "/installed\" SourceDir=\"" + folder + "/data\"");
    } else {
      std::cerr << "usage: installer_bench [--dir FOLDER] [--files N] [--size-mb N] [--repeat N] [--keep]\n";
      return 2;
    }
  }
  if (folder.empty()) {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/installer-bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return 2;
    folder = pattern;
  }
  const std::string data = folder + "/data", package = folder + "/bench.msi";
  const std::string copy = folder + "/copied", target = folder + "/installed";
  // The service's records and registry store stay inside the folder.
  ::setenv("SCRIVET_INSTALLER_DIR", (folder + "/installer").c_str(), 1);
  ::setenv("SCRIVET_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
  ::setenv("TMPDIR", folder.c_str(), 1);

  std::cout << "Generating " << files << " files, " << sizeMb << " MB in all, in " << data << "\n";
  WriteData(data, package, files, static_cast<std::uint64_t>(sizeMb) * 1024 * 1024);
  const std::string line = "TARGETDIR=\"" + target + "\" SourceDir=\"" + data + "\"";

  // The service runs in a program of its own, as the engine does: this one, started again.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  TTimes bestCopy{1e9, 1e9}, bestInstall{1e9, 1e9}, bestRemoveCopy{1e9, 1e9}, bestRemove{1e9, 1e9};
  auto best = [](TTimes& best, const TTimes& times) {
    best.Wall = std::min(best.Wall, times.Wall);
    best.Processor = std::min(best.Processor, times.Processor);
  };
  // A first copy reads the data into the cache for both sides.
  Timed([&] { return RunTool({"cp", "-r", data, copy}); });
  Timed([&] { return RunTool({"rm", "-rf", copy}); });
  for (int round = 0; round < repeat; ++round) {
    best(bestCopy, Timed([&] { return RunTool({"cp", "-r", data, copy}); }));
    best(bestInstall, Timed([&] { return RunTool({self, "--dir", folder, "--install"}); }));
    ::sync();
    best(bestRemoveCopy, Timed([&] { return RunTool({"rm", "-rf", copy}); }));
    best(bestRemove, Timed([&] { return RunTool({self, "--dir", folder, "--remove"}); }));
    ::sync();
  }
  if (fs::exists(target)) {
    std::cerr << "The removal left " << target << " behind\n";
    return 1;
  }

  auto row = [](const char* what, const TTimes& ours, const TTimes& tool, const char* toolName,
                double target) {
    const double ratio = ours.Wall / tool.Wall;
    std::printf("%-14s %8.3f s (cpu %6.3f)   %-8s %8.3f s (cpu %6.3f)   ratio %5.2f (target <= %.1f)%s\n",
                what, ours.Wall, ours.Processor, toolName, tool.Wall, tool.Processor, ratio, target,
                ratio <= target ? "" : "  MISSED");
    return ratio <= target;
  };
  const bool installOk = row("install", bestInstall, bestCopy, "cp -r", 1.5);
  const bool removeOk = row("removal", bestRemove, bestRemoveCopy, "rm -rf", 2.0);
  if (!keep) fs::remove_all(folder);
  return installOk && removeOk ? 0 : 1;
}

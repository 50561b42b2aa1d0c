// The setup engine on long scripts, on packages this program builds.
//
//   setup_bench [--dir FOLDER] [--engine PATH] [--sizes N,N,...] [--lines N] [--references N]
//               [--repeat N] [--keep]
//
// Builds packages with the authoring library and runs them silently with the real engine, in a
// sandbox below the data folder (temporary folder, registry store, caches and program folders):
//   - a package of N Set Variable commands with one reference each (default sizes 10,000 and
//     100,000), against a package of one command: the difference is what the script costs beyond
//     the engine's start-up;
//   - a package that writes N lines (default 20,000) one by one with Write to Text File;
// and times, in this process, the expansion of one value holding N references (default
// 1,000,000). --repeat (default 3): the best of that many runs counts. Prints wall and processor
// times; the targets are judged on processor time (user and system time of the engine's process),
// because the wall time of a machine shared with other work moves with its load. Exits with 1 when
// a target is missed or a run fails.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "setup/runtime/variable_manager.h"
#include "tools/authoring/package_builder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct TRun {
  double Seconds = 0;     // wall-clock time
  double CpuSeconds = 0;  // user + system time of the engine's process and its children
  long PeakKb = 0;
  int Status = 0;
};

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Writes a project around `script` below `folder` and builds its package into folder/package.
double BuildPackage(const fs::path& folder, const std::string& script, const std::string& engine) {
  fs::remove_all(folder);
  WriteFile(folder / "setup.project",
            "[Product]\nCode = {6F1C2B9E-3D4A-4E8B-9C21-5A7D0E4F8B13}\nTitle = Bench\nCodePage = 65001\n"
            "BaseName = bench\n[Paths]\nScript = setup.script\nSupport = support\nData = data\n");
  WriteFile(folder / "setup.script", script);
  WriteFile(folder / "support" / "readme.txt", "bench\n");
  fs::create_directories(folder / "data");
  setup::authoring::TBuildOptions options;
  options.FProjectFile = (folder / "setup.project").string();
  options.FEngine = engine;
  options.FOutputFolder = (folder / "package").string();
  const auto start = std::chrono::steady_clock::now();
  setup::authoring::BuildPackage(options);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the package silently with every location of the engine inside `sandbox`.
TRun RunPackage(const fs::path& package, const fs::path& sandbox, const std::vector<std::string>& arguments) {
  fs::remove_all(sandbox);
  for (const char* sub : {"tmp", "home", "registry", "common", "programs"})
    fs::create_directories(sandbox / sub);
  std::vector<std::string> environment = {"TMPDIR=" + (sandbox / "tmp").string(),
                                          "HOME=" + (sandbox / "home").string(),
                                          "XDG_DATA_HOME=" + (sandbox / "home/.local/share").string(),
                                          "XDG_CONFIG_HOME=" + (sandbox / "home/.config").string(),
                                          "XDG_CACHE_HOME=" + (sandbox / "home/.cache").string(),
                                          "SCRIVET_REGISTRY_DIR=" + (sandbox / "registry").string(),
                                          "SCRIVET_COMMON_DATA_DIR=" + (sandbox / "common").string(),
                                          "SCRIVET_PROGRAM_FILES_DIR=" + (sandbox / "programs").string(),
                                          "SCRIVET_CODEPAGE=UTF-8",
                                          "QT_QPA_PLATFORM=offscreen",
                                          "PATH=/usr/bin:/bin"};
  std::vector<std::string> argv = {(package / "bench").string(), "/s"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  TRun run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.PeakKb = usage.ru_maxrss;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return run;
}

// The best wall time and, separately, the best processor time of `repeat` runs.
TRun BestOf(int repeat, const std::function<TRun()>& run) {
  TRun best;
  for (int i = 0; i < repeat; ++i) {
    const TRun one = run();
    if (one.Status != 0) return one;
    if (i == 0 || one.Seconds < best.Seconds) {
      best.Seconds = one.Seconds;
      best.PeakKb = one.PeakKb;
    }
    if (i == 0 || one.CpuSeconds < best.CpuSeconds) best.CpuSeconds = one.CpuSeconds;
  }
  return best;
}

std::vector<int> ParseSizes(const std::string& text) {
  std::vector<int> sizes;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) sizes.push_back(std::stoi(item));
  return sizes;
}

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string Figure(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::string engine = setup::authoring::ProgramFolder() + "scrivetsetup";
  std::vector<int> sizes = {10000, 100000};
  int lines = 20000;
  int references = 1000000;
  int repeat = 3;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "setup_bench: " << argument << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (argument == "--dir")
      folder = value();
    else if (argument == "--engine")
      engine = value();
    else if (argument == "--sizes")
      sizes = ParseSizes(value());
    else if (argument == "--lines")
      lines = std::stoi(value());
    else if (argument == "--references")
      references = std::stoi(value());
    else if (argument == "--repeat")
      repeat = std::max(1, std::stoi(value()));
    else if (argument == "--keep")
      keep = true;
    else {
      std::cerr << "setup_bench: unknown argument " << argument << "\n";
      return 2;
    }
  }
  if (folder.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/setup_bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::cerr << "setup_bench: cannot create a data folder\n";
      return 1;
    }
    folder = pattern;
  }
  const fs::path root = fs::absolute(folder);
  const fs::path sandbox = root / "sandbox";
  bool missed = false;
  // Targets are judged on processor time, which is what the engine costs; the wall time beside it
  // moves with the load of the machine.
  auto report = [&](const std::string& what, double wall, double cpu, double target) {
    const bool met = cpu <= target;
    missed = missed || !met;
    std::printf("  %-52s %9s wall %9s cpu  (target <= %s)%s\n", what.c_str(), Figure(wall).c_str(),
                Figure(cpu).c_str(), Figure(target).c_str(), met ? "" : "  MISSED");
  };
  auto show = [](const std::string& what, const TRun& run) {
    std::printf("  %-52s %9s wall %9s cpu  (peak %ld MB)\n", what.c_str(), Figure(run.Seconds).c_str(),
                Figure(run.CpuSeconds).c_str(), run.PeakKb / 1024);
  };

  try {
    std::printf("Setup engine: %s (best of %d)\n", engine.c_str(), repeat);

    BuildPackage(root / "p1", "Set Variable | V1 | $TITLE$ 1\n", engine);
    const TRun baseline = BestOf(repeat, [&] { return RunPackage(root / "p1/package", sandbox, {}); });
    if (baseline.Status != 0)
      throw std::runtime_error("the one-command package ended with " + std::to_string(baseline.Status));
    show("start-up: package of 1 command", baseline);

    for (const int size : sizes) {
      std::string script;
      for (int i = 1; i <= size; ++i)
        script += "Set Variable | V" + std::to_string(i) + " | $TITLE$ " + std::to_string(i) + "\n";
      const fs::path project = root / ("p" + std::to_string(size));
      const double build = BuildPackage(project, script, engine);
      const TRun run = BestOf(repeat, [&] { return RunPackage(project / "package", sandbox, {}); });
      if (run.Status != 0)
        throw std::runtime_error("the package of " + std::to_string(size) + " commands ended with " +
                                 std::to_string(run.Status));
      std::printf("  %-52s %9s wall\n", ("build: " + std::to_string(size) + " Set Variable commands").c_str(),
                  Figure(build).c_str());
      show("run: " + std::to_string(size) + " Set Variable commands", run);
      const double target = size <= 10000 ? 0.1 : size <= 100000 ? 1.0 : size / 100000.0;
      report("beyond start-up: " + std::to_string(size) + " Set Variable commands",
             run.Seconds - baseline.Seconds, run.CpuSeconds - baseline.CpuSeconds, target);
    }

    {
      std::string script;
      for (int i = 1; i <= lines; ++i)
        script += "Write to Text File | $OUT$ | line " + std::to_string(i) + " of $TITLE$ | FALSE\n";
      const fs::path project = root / "write";
      BuildPackage(project, script, engine);
      const fs::path out = root / "written.txt";
      const TRun run = BestOf(repeat, [&] {
        fs::remove(out);
        return RunPackage(project / "package", sandbox, {"OUT=" + out.string()});
      });
      if (run.Status != 0)
        throw std::runtime_error("the writing package ended with " + std::to_string(run.Status));
      const std::string written = ReadFile(out);
      const std::string last = "line " + std::to_string(lines) + " of Bench\r\n";
      if (written.size() < last.size() ||
          written.compare(written.size() - last.size(), last.size(), last) != 0)
        throw std::runtime_error("the written file does not end with its last line");
      show("run: " + std::to_string(lines) + " lines with Write to Text File", run);
      report(std::to_string(lines) + " lines written, beyond start-up", run.Seconds - baseline.Seconds,
             run.CpuSeconds - baseline.CpuSeconds, 1.0);
    }

    {
      setup::TVariableManager store(false);
      store.SetValue("A", "x");
      std::string text;
      text.reserve(static_cast<std::size_t>(references) * 3);
      for (int i = 0; i < references; ++i) text += "$A$";
      double bestWall = 0;
      double bestCpu = 0;
      for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessorSeconds();
        const std::string expanded = store.Expand(text);
        const double cpu = ProcessorSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (expanded != std::string(static_cast<std::size_t>(references), 'x'))
          throw std::runtime_error("the expansion is wrong");
        if (i == 0 || wall < bestWall) bestWall = wall;
        if (i == 0 || cpu < bestCpu) bestCpu = cpu;
      }
      report("expanding a value of " + std::to_string(references) + " references", bestWall, bestCpu, 0.5);
    }
  } catch (const std::exception& error) {
    std::cerr << "setup_bench: " << error.what() << "\n";
    missed = true;
  }
  if (!keep) fs::remove_all(root);
  return missed ? 1 : 0;
}

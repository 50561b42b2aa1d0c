// Scrivet's file commands against the standard tools, on data this program generates.
//
//   scrivet_bench [--dir FOLDER] [--size-mb N] [--tokens N] [--repeat N] [--keep] [--generate-only]
//
// --generate-only writes the data into the folder and stops (for profiling by hand).
// --repeat (default 3): rounds of every comparison; the best time of each side counts, which
// keeps the figures steady on a busy machine.
//
// Generates a log file of N megabytes (default 200) with realistic line lengths and a token file
// (default 10,000 tokens), then times, in this one run and on the same data:
//   FILEENCODEBASE64   against  base64 -w 76
//   FILEDECODEBASE64   against  base64 -d
//   FILEROWDIVIDE -c 10 against split -n l/10
//   TOKENFOUND         against  grep -F -o -f tokens file | sort -u
// and the demanding cases (skipped with --no-demanding):
//   FILEROWDIVIDE -c 4 on 100 MB of empty lines and on the output of `seq 1 40000000`
//                      against  split -n l/4 (peak memory at most 1.5 x the input; time shown,
//                      not judged: every LF is written as CR LF, up to twice the bytes split copies)
//   TOKENFOUND, 1,000,000 tokens (about 17 MB) against a 13-byte file, and with -t and -s swapped
//                      (30 MB of the log as tokens, the token file searched)
//                      against  grep -F -f (no more time and no more memory than grep)
// Every command runs in a process of its own (this program, re-started with --child), so wall
// time, processor time and peak memory (from wait4) are measured alike for both sides. Prints the
// times, the ratios and the peak memory, and exits with 1 when a target is missed. The targets are
// judged on wall time; the processor-time ratio is printed beside it because it stays steady on a
// machine shared with other work.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "scrivet/engine/engine_context.h"
#include "scrivet/engine/execute_command_list.h"
#include "scrivet/platform/message_box.h"
#include "scrivet/platform/message_pump.h"
#include "scrivet/platform/progress_indicator.h"

namespace {

// Boxes are counted, warnings printed: a benchmark whose command was refused measures nothing.
class TBenchMessageBox : public scrivet::IMessageBox {
 public:
  void Show(scrivet::TMessageKind kind, const std::string& text) override {
    if (kind != scrivet::TMessageKind::Information) {
      std::cerr << scrivet::MessageKindName(kind) << ": " << text << "\n";
      Failed = true;
    }
  }
  bool Failed = false;
};

int RunChild(const std::string& line) {
  TBenchMessageBox box;
  scrivet::TNullProgressIndicator progress;
  scrivet::TNullMessagePump pump;
  scrivet::TEngineContext context{box, progress, pump};
  try {
    scrivet::TExecuteCommandList runner({line}, context);
    runner.ExecuteProcessBuffer();
  } catch (const std::exception& error) {
    std::cerr << "error: " << error.what() << "\n";
    return 1;
  }
  return box.Failed ? 1 : 0;
}

struct TMeasure {
  double Seconds = 0;
  double CpuSeconds = 0;  // user + system, the process and the children it waited for
  long PeakKb = 0;
  int Status = 0;
};

// Runs `argv` with standard output to `outputFile`; waits and measures.
TMeasure Spawn(const std::vector<std::string>& argv, const std::string& outputFile) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  TMeasure m;
  m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.PeakKb = usage.ru_maxrss;
  m.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return m;
}

uint64_t gState = 0x9E3779B97F4A7C15ull;
uint64_t Next() {
  gState ^= gState << 13;
  gState ^= gState >> 7;
  gState ^= gState << 17;
  return gState;
}
double Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

std::string RandomWord(size_t minLength, size_t maxLength) {
  size_t length = minLength + Next() % (maxLength - minLength + 1);
  std::string word;
  for (size_t i = 0; i < length; ++i) word += static_cast<char>('a' + Next() % 26);
  return word;
}

// Skewed choice: low indexes are much more frequent, as words are in real logs.
size_t Skewed(size_t count) {
  double u = Uniform();
  return std::min(count - 1, static_cast<size_t>(static_cast<double>(count) * u * u * u));
}

void GenerateData(const std::string& folder, size_t megabytes, size_t tokenCount, std::string& logName,
                  std::string& tokenName) {
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 30000; ++i) vocabulary.push_back(RandomWord(3, 10));
  const char* levels[] = {"INFO ", "DEBUG", "WARN ", "ERROR", "TRACE"};
  const char* methods[] = {"GET", "POST", "PUT", "DELETE"};
  const int statuses[] = {200, 200, 200, 201, 204, 301, 304, 400, 401, 403, 404, 500, 503};

  logName = folder + "/big.log";
  FILE* log = std::fopen(logName.c_str(), "wb");
  std::vector<char> buffer(4 << 20);
  std::setvbuf(log, buffer.data(), _IOFBF, buffer.size());
  size_t target = megabytes << 20;
  size_t written = 0;
  std::string line;
  unsigned second = 0;
  while (written < target) {
    line.clear();
    char head[160];
    ++second;
    int n = std::snprintf(head, sizeof head,
                          "2026-12-%02u %02u:%02u:%02u.%03u %s [worker-%u] req=%08x user=u%05u %s /api/v1/%s/%u "
                          "status=%d latency=%ums msg=",
                          1 + (second / 86400) % 28, (second / 3600) % 24, (second / 60) % 60, second % 60,
                          static_cast<unsigned>(Next() % 1000), levels[Next() % 5], static_cast<unsigned>(Next() % 32),
                          static_cast<unsigned>(Next()), static_cast<unsigned>(Next() % 100000), methods[Next() % 4],
                          vocabulary[Skewed(vocabulary.size())].c_str(), static_cast<unsigned>(Next() % 10000),
                          statuses[Next() % 13], static_cast<unsigned>(Next() % 2000));
    line.append(head, static_cast<size_t>(n));
    size_t words = 2 + Next() % 18;
    for (size_t w = 0; w < words; ++w) {
      if (w > 0) line += (Next() % 10 == 0) ? '\t' : ' ';
      line += vocabulary[Skewed(vocabulary.size())];
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), log);
    written += line.size();
  }
  std::fclose(log);

  tokenName = folder + "/tokens.txt";
  std::ofstream tokens(tokenName, std::ios::binary);
  for (size_t i = 0; i < tokenCount; ++i) {
    std::string token;
    switch (i % 10) {
      case 0: case 1: case 2: case 3:  // words of the text, frequent and rare
        token = vocabulary[Next() % vocabulary.size()];
        break;
      case 4:
        token = "user=u" + std::to_string(Next() % 100000);
        break;
      default:  // words that are nowhere in the text
        token = "zq" + RandomWord(8, 12);
        break;
    }
    tokens << token << "\n";
  }
}

void WarmCache(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY);
  std::vector<char> buffer(1 << 20);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
  close(fd);
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount()) return false;
    if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(fa.gcount())) != 0) return false;
    if (fa.gcount() == 0) return true;
  }
}

struct TRow {
  std::string Name;
  TMeasure Ours;
  TMeasure Theirs;
  double TargetRatio;  // ours / theirs must be at most this (0: time not judged)
  bool CheckMemory;    // peak memory at most MaxPeakOfInput x the input
  double InputKb = 0;
  double MaxPeakOfInput = 3.0;
  bool PeakAtMostTool = false;  // peak memory at most the tool's
};

// 100 MB of empty lines.
void GenerateEmptyLines(const std::string& name, size_t megabytes) {
  std::ofstream out(name, std::ios::binary);
  std::string block(1 << 20, '\n');
  for (size_t i = 0; i < megabytes; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// The numbers 1 to `last`, one per line, as `seq` writes them.
void GenerateSequence(const std::string& name, size_t last) {
  FILE* out = std::fopen(name.c_str(), "wb");
  std::vector<char> buffer(4 << 20);
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
  for (size_t i = 1; i <= last; ++i) std::fprintf(out, "%zu\n", i);
  std::fclose(out);
}

// `count` distinct tokens of 17 bytes on average (a word, "_", a number).
void GenerateManyTokens(const std::string& name, size_t count) {
  std::ofstream out(name, std::ios::binary);
  for (size_t i = 0; i < count; ++i) out << RandomWord(5, 12) << "_" << i << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return RunChild(argv[2]);

  const char* tmp = std::getenv("TMPDIR");
  std::string folder;
  size_t megabytes = 200;
  size_t tokenCount = 10000;
  int repeat = 3;
  bool keep = false;
  bool generateOnly = false;
  bool demanding = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) folder = argv[++i];
    else if (a == "--size-mb" && i + 1 < argc) megabytes = std::stoul(argv[++i]);
    else if (a == "--tokens" && i + 1 < argc) tokenCount = std::stoul(argv[++i]);
    else if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::stoi(argv[++i]));
    else if (a == "--keep") keep = true;
    else if (a == "--generate-only") generateOnly = keep = true;
    else if (a == "--no-demanding") demanding = false;
    else {
      std::cerr << "usage: scrivet_bench [--dir FOLDER] [--size-mb N] [--tokens N] [--repeat N] [--keep] "
                   "[--generate-only] [--no-demanding]\n";
      return 2;
    }
  }
  bool madeFolder = false;
  if (folder.empty()) {
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/scrivet-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 2;
    }
    folder = pattern;
    madeFolder = true;
  } else {
    std::filesystem::create_directories(folder);
  }
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  std::string logName, tokenName;
  std::cout << "Generating " << megabytes << " MB of log text and " << tokenCount << " tokens in " << folder
            << " ...\n";
  GenerateData(folder, megabytes, tokenCount, logName, tokenName);
  if (generateOnly) return 0;
  double inputKb = static_cast<double>(std::filesystem::file_size(logName)) / 1024.0;
  WarmCache(logName);
  WarmCache(tokenName);

  auto ours = [&](const std::string& line) { return Spawn({self, "--child", line}, "/dev/null"); };
  auto better = [](TMeasure& best, const TMeasure& m) {
    if (best.Seconds == 0 || m.Seconds < best.Seconds) best = m;
  };
  std::vector<TRow> rows = {{"Base64 encode", {}, {}, 1.0, true, inputKb},
                            {"Base64 decode", {}, {}, 1.0, true, inputKb},
                            {"Row division into 10", {}, {}, 1.5, true, inputKb},
                            {"Token search, 10,000 tokens", {}, {}, 0.1, false, inputKb}};
  std::filesystem::create_directories(folder + "/split");
  std::filesystem::create_directories(folder + "/pieces");
  std::string pieceSource = folder + "/pieces/big.log";
  std::filesystem::create_hard_link(logName, pieceSource);
  // Each pair runs `repeat` times, the tool first in odd rounds and Scrivet first in even ones;
  // the best time of each side counts.
  std::string ourEncoded = folder + "/scrivet.b64";
  for (int r = 0; r < repeat; ++r) {
    bool toolFirst = r % 2 == 0;
    auto pair = [&](TRow& row, const std::function<TMeasure()>& tool, const std::function<TMeasure()>& scrivet) {
      if (toolFirst) better(row.Theirs, tool());
      better(row.Ours, scrivet());
      if (!toolFirst) better(row.Theirs, tool());
    };
    pair(rows[0], [&] { return Spawn({"base64", "-w", "76", logName}, folder + "/coreutils.b64"); },
         [&] { return ours("FILEENCODEBASE64 -i " + logName + " -o " + ourEncoded); });
    WarmCache(ourEncoded);
    pair(rows[1], [&] { return Spawn({"base64", "-d", folder + "/coreutils.b64"}, folder + "/coreutils.dec"); },
         [&] { return ours("FILEDECODEBASE64 -i " + ourEncoded + " -o " + folder + "/scrivet.dec"); });
    pair(rows[2], [&] { return Spawn({"split", "-n", "l/10", logName, folder + "/split/piece"}, "/dev/null"); },
         [&] { return ours("FILEROWDIVIDE -f " + pieceSource + " -c 10"); });
    pair(rows[3],
         [&] {
           return Spawn({"sh", "-c", "grep -F -o -f '" + tokenName + "' '" + logName + "' | sort -u"},
                        folder + "/grep.txt");
         },
         [&] { return ours("TOKENFOUND -t " + tokenName + " -s " + logName + " -o " + folder + "/metrics.txt"); });
  }

  if (demanding) {
    std::cout << "Generating the demanding cases ...\n";
    const std::string empty = folder + "/short/empty.txt";
    const std::string sequence = folder + "/short/seq.txt";
    const std::string manyTokens = folder + "/many/tokens.txt";
    const std::string small = folder + "/many/small.txt";
    const std::string swapped = folder + "/many/log30.txt";
    std::filesystem::create_directories(folder + "/short/split");
    std::filesystem::create_directories(folder + "/many");
    GenerateEmptyLines(empty, 100);
    GenerateSequence(sequence, 40000000);
    GenerateManyTokens(manyTokens, 1000000);
    std::ofstream(small, std::ios::binary) << "hello world\n\n";
    {
      // The first 30 MB of the log, as whole lines.
      std::ifstream in(logName, std::ios::binary);
      std::ofstream out(swapped, std::ios::binary);
      std::string text;
      size_t size = 0;
      while (size < (30u << 20) && std::getline(in, text)) {
        out << text << "\n";
        size += text.size() + 1;
      }
    }
    for (const std::string& name : {empty, sequence, manyTokens, swapped}) WarmCache(name);
    auto kb = [](const std::string& name) { return static_cast<double>(std::filesystem::file_size(name)) / 1024.0; };
    size_t first = rows.size();
    // Judged on memory: every LF of these sources becomes CR LF, so the pieces are up to twice the
    // bytes that split copies.
    rows.push_back({"Row division, empty lines", {}, {}, 0, true, kb(empty), 1.5});
    rows.push_back({"Row division, seq 1..40M", {}, {}, 0, true, kb(sequence), 1.5});
    rows.push_back({"Token search, 1M tokens", {}, {}, 1.0, false, kb(manyTokens), 0, true});
    rows.push_back({"Token search, -t/-s swapped", {}, {}, 1.0, false, kb(swapped), 0, true});
    for (int r = 0; r < repeat; ++r) {
      bool toolFirst = r % 2 == 0;
      auto pair = [&](TRow& row, const std::function<TMeasure()>& tool, const std::function<TMeasure()>& scrivet) {
        if (toolFirst) better(row.Theirs, tool());
        better(row.Ours, scrivet());
        if (!toolFirst) better(row.Theirs, tool());
      };
      for (const std::string& source : {empty, sequence}) {
        TRow& row = rows[first + (source == empty ? 0 : 1)];
        pair(row, [&] { return Spawn({"split", "-n", "l/4", source, folder + "/short/split/piece"}, "/dev/null"); },
             [&] { return ours("FILEROWDIVIDE -f " + source + " -c 4"); });
      }
      pair(rows[first + 2], [&] { return Spawn({"grep", "-F", "-f", manyTokens, small}, folder + "/many/grep1.txt"); },
           [&] { return ours("TOKENFOUND -t " + manyTokens + " -s " + small + " -o " + folder + "/many/m1.txt"); });
      pair(rows[first + 3], [&] { return Spawn({"grep", "-F", "-f", swapped, manyTokens}, folder + "/many/grep2.txt"); },
           [&] { return ours("TOKENFOUND -t " + swapped + " -s " + manyTokens + " -o " + folder + "/many/m2.txt"); });
    }
    // grep finds nothing in these cases and says so with status 1.
    for (size_t i = first + 2; i < rows.size(); ++i) {
      if (rows[i].Theirs.Status == 1) rows[i].Theirs.Status = 0;
    }
    if (!keep) {
      std::error_code error;
      std::filesystem::remove_all(folder + "/short", error);
      std::filesystem::remove_all(folder + "/many", error);
    }
  }

  bool ok = true;
  if (!SameBytes(folder + "/scrivet.dec", logName)) {
    std::cout << "FAIL: the decoded file differs from the original\n";
    ok = false;
  }
  for (int i = 1; i <= 10; ++i) {
    if (!std::filesystem::exists(folder + "/pieces/big" + std::to_string(i) + ".log")) {
      std::cout << "FAIL: piece " << i << " is missing\n";
      ok = false;
    }
  }
  std::ifstream metrics(folder + "/metrics.txt");
  std::string text, foundLine;
  while (std::getline(metrics, text)) {
    if (text.rfind("Tokens found in every searched file:", 0) == 0) foundLine = text;
  }
  size_t grepLines = 0;
  std::ifstream grepOut(folder + "/grep.txt");
  while (std::getline(grepOut, text)) ++grepLines;

  std::printf("\nInput: %.0f MB, %zu tokens (%s; grep, case-sensitive, printed %zu distinct matches)\n",
              inputKb / 1024.0, tokenCount, foundLine.c_str(), grepLines);
  std::printf("%-28s %9s %9s %7s %7s %9s %9s %7s %9s %10s %9s\n", "command", "scrivet s", "tool s", "ratio",
              "target", "scr. cpu", "tool cpu", "cpu rt", "peak MB", "peak/input", "tool MB");
  for (const TRow& row : rows) {
    double ratio = row.Ours.Seconds / row.Theirs.Seconds;
    double peakRatio = static_cast<double>(row.Ours.PeakKb) / row.InputKb;
    bool timeOk = (row.TargetRatio <= 0 || ratio <= row.TargetRatio) && row.Ours.Status == 0;
    bool memoryOk = (!row.CheckMemory || peakRatio <= row.MaxPeakOfInput) &&
                    (!row.PeakAtMostTool || row.Ours.PeakKb <= row.Theirs.PeakKb);
    ok = ok && timeOk && memoryOk;
    std::printf("%-28s %9.3f %9.3f %7.3f %7.2f %9.3f %9.3f %7.3f %9.1f %10.2f %9.1f  %s\n", row.Name.c_str(),
                row.Ours.Seconds, row.Theirs.Seconds, ratio, row.TargetRatio, row.Ours.CpuSeconds,
                row.Theirs.CpuSeconds, row.Ours.CpuSeconds / row.Theirs.CpuSeconds,
                static_cast<double>(row.Ours.PeakKb) / 1024.0, peakRatio,
                static_cast<double>(row.Theirs.PeakKb) / 1024.0,
                timeOk && memoryOk ? "ok" : (row.Ours.Status != 0 ? "FAILED TO RUN" : "MISSED"));
  }
  if (!keep) {
    std::error_code error;
    if (madeFolder) {
      std::filesystem::remove_all(folder, error);
    } else {
      for (const char* name : {"big.log", "tokens.txt", "coreutils.b64", "scrivet.b64", "coreutils.dec",
                               "scrivet.dec", "grep.txt", "metrics.txt", "split", "pieces"}) {
        std::filesystem::remove_all(folder + "/" + name, error);
      }
    }
  }
  return ok ? 0 : 1;
}
